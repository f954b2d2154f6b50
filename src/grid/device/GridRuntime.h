#pragma once

#include "grid/device/GridDeviceInfo.h"
#include "grid/device/GridSearch.h"
#include "grid/device/GridTransport.h"
#include "grid/device/SerialLibrary.h"

#include <optional>
#include <stop_token>
#include <vector>

namespace vorn::monome {

/// A grid attached as a serial device, driven through libmonome. Without that library there are no such grids.
class GridRuntime final : public GridTransport {
public:
    explicit GridRuntime(const GridSearch& search);
    ~GridRuntime() override;

    GridRuntime(const GridRuntime&) = delete;
    GridRuntime& operator=(const GridRuntime&) = delete;

    /// Every grid that opens, in path order; one that has several device files is listed once.
    static std::vector<GridDeviceInfo> enumerateDevices(const GridSearch& search = GridSearch::processDefault());

    /// Tries for about 0.6 s, since a grid that has just been plugged in may not answer at once.
    bool connect(const std::string& devicePath, std::stop_token stop = {});
    bool connectFirstAvailable(std::stop_token stop = {});
    void disconnect() override;

    bool isConnected() const { return monome != nullptr; }
    const std::optional<GridDeviceInfo>& connectedDevice() const { return deviceInfo; }

    void setKeyHandler(KeyHandler handler) override;
    bool poll(int timeoutMs) override;

    bool led(unsigned x, unsigned y, unsigned on);
    bool ledLevel(unsigned x, unsigned y, unsigned level);
    bool ledLevelMap8x8(unsigned xOffset, unsigned yOffset, const std::uint8_t* levels);
    bool sendLevelMap8x8(unsigned xOffset, unsigned yOffset, const QuadLevels& levels) override;
    bool clear() override;

private:
    bool registerHandlers();
    void dispatchKey(unsigned x, unsigned y, bool pressed);
    static void handleButtonDown(const SerialLibrary::Event* event, void* userData);
    static void handleButtonUp(const SerialLibrary::Event* event, void* userData);

    std::filesystem::path deviceDirectory;
    std::unique_ptr<SerialLibrary> library;
    SerialLibrary::Device* monome = nullptr;
    std::optional<GridDeviceInfo> deviceInfo;
    KeyHandler keyHandler;
};

} // namespace vorn::monome
