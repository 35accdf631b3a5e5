#include "runtime/facades.h"

#include <SDL_platform.h>

#include <cstring>

namespace rt {

void Ads::init(const std::string& gameId, bool testMode) {
    initialised_ = true;
    gameId_ = gameId;
    testMode_ = testMode;
    if (onInit) onInit(gameId, testMode);
}

void Ads::show(const std::string& placement) {
    // Without an ad network there is nothing to show; the request is kept.
    shown_.push_back(placement);
    if (onShow) onShow(placement);
}

void WebPage::open(const std::string& url) {
    opened_.push_back(url);
    if (onOpen) onOpen(url);
    if (opener) opener(url);
}

bool Power::isMobile() {
    const char* p = SDL_GetPlatform();
    return std::strcmp(p, "iOS") == 0 || std::strcmp(p, "Android") == 0;
}

void Power::setPowerSaving(bool on) {
    on_ = on;
}

} // namespace rt
