// The virtual desktop: one window of the user's desktop holding the whole
// screen, with the platform's own desktop and icons, as the period desktop
// looked.
#include <algorithm>

#include "host/hosts.h"
#include "host/sdl_desktop.h"

namespace plat::host::sdl {

namespace {

class VirtualDesktop : public Desktop {
public:
    VirtualDesktop(int width, int height, int scale) : width_(width), height_(height), scale_(scale) {}

    bool Open(const std::string& title, std::string* error) {
        return window_.Create(title, SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, width_, height_,
                              scale_, 0, error);
    }

    void Present() override {
        ComposeInto(screen_);
        window_.Show(screen_, false);
    }

    void WindowEvent(const SDL_WindowEvent& e) override {
        // The desktop's close: the active window's Close, as Alt+F4.
        if (e.event == SDL_WINDOWEVENT_CLOSE) RequestClose();
        if (e.event == SDL_WINDOWEVENT_EXPOSED || e.event == SDL_WINDOWEVENT_SIZE_CHANGED) {
            if (screen_.width == 0) ComposeInto(screen_);
            window_.Show(screen_, true);
        }
    }

    void AfterEvents() override {
        // The screen's window destroyed from outside: the session is over.
        for (unsigned long gone : TakeDestroyedX11Windows())
            if (window_.Sdl() && gone == window_.X11Id()) {
                window_.Abandon();
                LeaveSdlAtExit();
                session::End("the loss of the window");
            }
    }

    bool ToScreen(Uint32 id, int x, int y, const SDL_Point*, POINT* out) override {
        if (id != window_.Id()) return false;
        *out = POINT{std::clamp(x / scale_, 0, width_ - 1), std::clamp(y / scale_, 0, height_ - 1)};
        return true;
    }

private:
    int width_, height_, scale_;
    ScaledWindow window_;
    gdi::Surface screen_;
};

}  // namespace

std::unique_ptr<Desktop> OpenVirtual(const std::string& title, int width, int height, int scale,
                                     std::string* error) {
    auto d = std::make_unique<VirtualDesktop>(width, height, scale);
    if (!d->Open(title, error)) return nullptr;
    return d;
}

}  // namespace plat::host::sdl
