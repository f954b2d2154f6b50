local ardour = ...

ardour.new_session()
ardour.save_session()
