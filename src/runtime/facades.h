#pragma once
// The platform's services that this desktop build does not have: the ad
// network, the store page and mobile power saving. Each keeps what the game
// asked of it so that runs and tests can see it, and returns at once: the
// game never waits for an ad or a page and reads no result.

#include <functional>
#include <string>
#include <vector>

namespace rt {

class Ads {
  public:
    void init(const std::string& gameId, bool testMode);
    void show(const std::string& placement);
    bool initialised() const { return initialised_; }
    const std::string& gameId() const { return gameId_; }
    bool testMode() const { return testMode_; }
    const std::vector<std::string>& shown() const { return shown_; }
    std::function<void(const std::string& id, bool test)> onInit;
    std::function<void(const std::string& placement)> onShow;

  private:
    bool initialised_ = false;
    bool testMode_ = false;
    std::string gameId_;
    std::vector<std::string> shown_;
};

class WebPage {
  public:
    // The backend's way to open a page (SDL_OpenURL in a window); empty headless.
    std::function<void(const std::string& url)> opener;
    std::function<void(const std::string& url)> onOpen;
    void open(const std::string& url);
    const std::vector<std::string>& opened() const { return opened_; }

  private:
    std::vector<std::string> opened_;
};

class Power {
  public:
    // Power saving exists only on tablets and phones; desktop leaves it alone.
    static bool isMobile();
    void setPowerSaving(bool on);
    bool powerSaving() const { return on_; }

  private:
    bool on_ = true;
};

} // namespace rt
