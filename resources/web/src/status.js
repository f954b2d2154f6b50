/** Most runs end sooner than this, and showing them as busy would only flicker. */
const kBusyAfterMs = 150;

/** Shows, in the header, whether VORN is connected and whether it has work of ours in hand. */
export class StatusView {
  #label;
  #mark;
  #link = "connecting";
  #activity = null;
  #requestsInHand = 0;
  #laps = 0;

  constructor(label, mark) {
    this.#label = label;
    this.#mark = mark;
  }

  get isConnected() {
    return this.#link === "connected";
  }

  setConnected(isConnected) {
    this.#link = isConnected ? "connected" : "reconnecting";
    this.#show();
  }

  /** Names the activity if the reply is slow to come, and passes the reply on. */
  async during(activity, pendingReply) {
    ++this.#requestsInHand;
    if (this.isConnected) this.#mark.style.setProperty("--laps", ++this.#laps);
    const timer = setTimeout(() => {
      this.#activity ??= activity;
      this.#show();
    }, kBusyAfterMs);

    const reply = await pendingReply;
    clearTimeout(timer);
    if (--this.#requestsInHand === 0) this.#activity = null;
    this.#show();
    return reply;
  }

  #show() {
    const state = this.#activity ?? this.#link;
    if (document.body.dataset.state !== state) document.body.dataset.state = this.#label.textContent = state;
  }
}
