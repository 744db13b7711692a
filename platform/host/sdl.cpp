// The SDL host: one window showing the screen at an integer scale, with the
// mouse and keyboard mapped back to screen pixels and virtual keys. Time is
// real; waiting blocks in SDL until an event or the next due time, so an
// idle program costs no processor time.
#include <SDL.h>

#include <windows.h>

#include <algorithm>
#include <atomic>
#include <climits>
#include <cstdlib>
#include <cstring>
#include <set>

#include "host/hosts.h"
#include "kernel/kernel.h"
#include "user/user.h"

namespace plat::host::sdl {

namespace {

struct SdlHost {
    SDL_Window* window = nullptr;
    SDL_Renderer* renderer = nullptr;
    SDL_Texture* texture = nullptr;
    int width = 0, height = 0;
    gdi::Surface screen;
    uint32_t wakeEvent = 0;
    POINT mouse{0, 0};
    std::set<unsigned> keysDown;  // what we told USER is down
    // A key press waits for the text it types, which SDL delivers as a
    // separate event right after it.
    bool pendingKey = false;
    unsigned pendingVk = 0;
    char pendingCh = 0;
};

SdlHost& G() {
    static SdlHost g;
    return g;
}
std::atomic<bool> g_started{false};

unsigned ToVk(SDL_Keycode k) {
    if (k >= SDLK_a && k <= SDLK_z) return unsigned('A' + (k - SDLK_a));
    if (k >= SDLK_0 && k <= SDLK_9) return unsigned('0' + (k - SDLK_0));
    if (k >= SDLK_F1 && k <= SDLK_F12) return VK_F1 + unsigned(k - SDLK_F1);
    if (k >= SDLK_KP_1 && k <= SDLK_KP_9) return VK_NUMPAD0 + 1 + unsigned(k - SDLK_KP_1);
    switch (k) {
        case SDLK_RETURN: case SDLK_KP_ENTER: return VK_RETURN;
        case SDLK_ESCAPE: return VK_ESCAPE;
        case SDLK_BACKSPACE: return VK_BACK;
        case SDLK_TAB: return VK_TAB;
        case SDLK_SPACE: return VK_SPACE;
        case SDLK_LEFT: return VK_LEFT;
        case SDLK_RIGHT: return VK_RIGHT;
        case SDLK_UP: return VK_UP;
        case SDLK_DOWN: return VK_DOWN;
        case SDLK_PAGEUP: return VK_PRIOR;
        case SDLK_PAGEDOWN: return VK_NEXT;
        case SDLK_HOME: return VK_HOME;
        case SDLK_END: return VK_END;
        case SDLK_INSERT: return VK_INSERT;
        case SDLK_DELETE: return VK_DELETE;
        case SDLK_LSHIFT: case SDLK_RSHIFT: return VK_SHIFT;
        case SDLK_LCTRL: case SDLK_RCTRL: return VK_CONTROL;
        case SDLK_LALT: case SDLK_RALT: return VK_MENU;
        case SDLK_CAPSLOCK: return VK_CAPITAL;
        case SDLK_NUMLOCKCLEAR: return VK_NUMLOCK;
        case SDLK_PAUSE: return VK_PAUSE;
        case SDLK_PRINTSCREEN: return VK_SNAPSHOT;
        case SDLK_KP_0: return VK_NUMPAD0;
        case SDLK_KP_MULTIPLY: return VK_MULTIPLY;
        case SDLK_KP_PLUS: return VK_ADD;
        case SDLK_KP_MINUS: return VK_SUBTRACT;
        case SDLK_KP_PERIOD: return VK_DECIMAL;
        case SDLK_KP_DIVIDE: return VK_DIVIDE;
        // The punctuation keys' codes are the characters they type unshifted.
        default: return k > 0 && k < 0x80 ? PunctuationVk(char(k)) : 0;
    }
}

// The character a key types when SDL sends no text for it: the keys that
// type control characters, and letters with Ctrl or Alt held.
char FallbackChar(unsigned vk, Uint16 mod) {
    switch (vk) {
        case VK_RETURN: return '\r';
        case VK_TAB: return (mod & KMOD_CTRL) ? 0 : '\t';
        case VK_ESCAPE: return 27;
        case VK_BACK: return 8;
        default: break;
    }
    if (vk >= 'A' && vk <= 'Z') {
        if (mod & KMOD_CTRL) return char(vk - 'A' + 1);
        if (mod & KMOD_ALT) return (mod & KMOD_SHIFT) ? char(vk) : char(vk - 'A' + 'a');
    }
    return 0;
}

void SendKey(unsigned vk, bool down, char ch) {
    SdlHost& g = G();
    if (down) g.keysDown.insert(vk);
    else g.keysDown.erase(vk);
    user::Key(UINT(vk), down, ch);
}

void FlushPendingKey() {
    SdlHost& g = G();
    if (!g.pendingKey) return;
    g.pendingKey = false;
    SendKey(g.pendingVk, true, g.pendingCh);
}

POINT Clamp(int x, int y) {
    SdlHost& g = G();
    return POINT{std::clamp(x, 0, g.width - 1), std::clamp(y, 0, g.height - 1)};
}

void Present() {
    SdlHost& g = G();
    SDL_UpdateTexture(g.texture, nullptr, g.screen.pixels.data(), g.width * 4);
    SDL_SetRenderDrawColor(g.renderer, 0, 0, 0, 255);
    SDL_RenderClear(g.renderer);
    SDL_RenderCopy(g.renderer, g.texture, nullptr, nullptr);
    SDL_RenderPresent(g.renderer);
}

// The window's close button (and a termination request from the system,
// which SDL delivers the same way) closes the active window as Alt+F4
// would, so the program can ask its questions and end by itself.
void RequestClose() {
    HWND target = GetActiveWindow();
    if (!target) {
        std::vector<HWND> tops = user::TopLevelWindows();
        for (auto it = tops.rbegin(); it != tops.rend(); ++it)
            if (IsWindowVisible(*it)) { target = *it; break; }
    }
    if (!target) std::exit(0);  // no window left to ask: nothing to lose
    PostMessage(target, WM_SYSCOMMAND, SC_CLOSE, 0);
}

void Handle(const SDL_Event& e) {
    SdlHost& g = G();
    if (e.type == SDL_TEXTINPUT) {
        size_t used = 0;
        const char* t = e.text.text;
        char ch = Latin1Char(t, &used);
        if (g.pendingKey) {
            g.pendingCh = ch ? ch : g.pendingCh;
            FlushPendingKey();
            t += used;
        }
        // Text without a key of its own (composed characters).
        while (*t) {
            ch = Latin1Char(t, &used);
            if (!used) break;
            t += used;
            if (ch) {
                user::Key(0, true, ch);
                user::Key(0, false, 0);
            }
        }
        return;
    }
    FlushPendingKey();
    switch (e.type) {
        case SDL_QUIT:
            RequestClose();
            break;
        case SDL_WINDOWEVENT:
            if (e.window.event == SDL_WINDOWEVENT_EXPOSED ||
                e.window.event == SDL_WINDOWEVENT_SIZE_CHANGED)
                Present();
            if (e.window.event == SDL_WINDOWEVENT_FOCUS_LOST) {
                // Keys released while another window had the keyboard never
                // reach us; let them go so Alt is not stuck down.
                std::set<unsigned> down = g.keysDown;
                for (unsigned vk : down) SendKey(vk, false, 0);
            }
            break;
        case SDL_MOUSEMOTION: {
            POINT p = Clamp(e.motion.x, e.motion.y);
            g.mouse = p;
            user::MouseMove(p.x, p.y);
            break;
        }
        case SDL_MOUSEBUTTONDOWN:
        case SDL_MOUSEBUTTONUP: {
            int button = e.button.button == SDL_BUTTON_LEFT    ? 0
                         : e.button.button == SDL_BUTTON_RIGHT ? 1
                         : e.button.button == SDL_BUTTON_MIDDLE ? 2
                                                                : -1;
            if (button < 0) break;
            POINT p = Clamp(e.button.x, e.button.y);
            g.mouse = p;
            user::MouseButton(p.x, p.y, button, e.type == SDL_MOUSEBUTTONDOWN);
            break;
        }
        case SDL_MOUSEWHEEL: {
            int notches = e.wheel.y;
            if (e.wheel.direction == SDL_MOUSEWHEEL_FLIPPED) notches = -notches;
            if (notches) user::MouseWheel(g.mouse.x, g.mouse.y, notches * 120);
            break;
        }
        case SDL_KEYDOWN: {
            unsigned vk = ToVk(e.key.keysym.sym);
            if (!vk) break;
            g.pendingKey = true;
            g.pendingVk = vk;
            g.pendingCh = FallbackChar(vk, e.key.keysym.mod);
            break;
        }
        case SDL_KEYUP: {
            unsigned vk = ToVk(e.key.keysym.sym);
            if (vk) SendKey(vk, false, 0);
            break;
        }
        default:
            break;
    }
}

int ChooseScale(int w, int h, std::string* error) {
    std::string setting = Config("TAMBORO_SCALE");
    if (!setting.empty()) {
        if (setting.size() > 2 || setting.find_first_not_of("0123456789") != std::string::npos ||
            std::stoi(setting) < 1) {
            *error = "TAMBORO_SCALE must be a whole number from 1 (not '" + setting + "')";
            return 0;
        }
        return std::stoi(setting);
    }
    // Automatic: twice the size when the display has room for it (a
    // high-resolution display), else pixel for pixel.
    SDL_DisplayMode mode;
    if (SDL_GetDesktopDisplayMode(0, &mode) == 0 && mode.w >= 2 * w && mode.h >= 2 * h) return 2;
    return 1;
}

std::string WindowTitle() {
    std::string name = ProgramName();
    size_t dot = name.rfind('.');
    if (dot != std::string::npos) name.resize(dot);
    for (size_t i = 1; i < name.size(); ++i)
        name[i] = char(std::tolower(static_cast<unsigned char>(name[i])));
    return name.empty() ? "Tamboro" : name;
}

}  // namespace

bool Start(int width, int height, std::string* error) {
    SdlHost& g = G();
    g.width = width;
    g.height = height;
    SDL_SetHint(SDL_HINT_RENDER_SCALE_QUALITY, "0");  // sharp pixels
    SDL_SetHint(SDL_HINT_VIDEO_ALLOW_SCREENSAVER, "1");
    if (SDL_InitSubSystem(SDL_INIT_VIDEO | SDL_INIT_EVENTS) != 0) {
        *error = SDL_GetError();
        return false;
    }
    // Without a display SDL falls back to drivers that show nothing; a
    // window nobody can see is a failure, unless SDL_VIDEODRIVER asked for
    // exactly that (tests do).
    const char* driver = SDL_GetCurrentVideoDriver();
    const char* asked = std::getenv("SDL_VIDEODRIVER");
    if (driver && (!std::strcmp(driver, "offscreen") || !std::strcmp(driver, "dummy")) &&
        !(asked && !std::strcmp(asked, driver))) {
        SDL_QuitSubSystem(SDL_INIT_VIDEO | SDL_INIT_EVENTS);
        *error = "no display (neither DISPLAY nor WAYLAND_DISPLAY leads to one)";
        return false;
    }
    int scale = ChooseScale(width, height, error);
    if (!scale) return false;
    g.window = SDL_CreateWindow(WindowTitle().c_str(), SDL_WINDOWPOS_CENTERED,
                                SDL_WINDOWPOS_CENTERED, width * scale, height * scale,
                                SDL_WINDOW_ALLOW_HIGHDPI);
    if (!g.window) {
        *error = SDL_GetError();
        return false;
    }
    g.renderer = SDL_CreateRenderer(g.window, -1, 0);
    if (!g.renderer) {
        *error = SDL_GetError();
        return false;
    }
    // The screen keeps its own pixels; SDL scales it by a whole factor and
    // maps mouse positions back to screen pixels.
    SDL_RenderSetLogicalSize(g.renderer, width, height);
    SDL_RenderSetIntegerScale(g.renderer, SDL_TRUE);
    g.texture = SDL_CreateTexture(g.renderer, SDL_PIXELFORMAT_RGB888,
                                  SDL_TEXTUREACCESS_STREAMING, width, height);
    if (!g.texture) {
        *error = SDL_GetError();
        return false;
    }
    g.wakeEvent = SDL_RegisterEvents(1);
    g.screen.Resize(width, height);
    SDL_StartTextInput();
    g_started = true;
    std::atexit([] {
        g_started = false;
        SDL_Quit();
    });
    return true;
}

void WaitForWork(uint32_t deadline) {
    SdlHost& g = G();
    if (gdi::TakeScreenChanged()) {
        ComposeInto(g.screen);
        gdi::TakeScreenChanged();  // composing draws too (icon titles): not a change
        Present();
    }
    SDL_Event e;
    int got;
    uint32_t now = Now();
    if (deadline == UINT32_MAX) got = SDL_WaitEvent(&e);
    else if (deadline <= now) got = SDL_PollEvent(&e);
    else got = SDL_WaitEventTimeout(&e, int(std::min<uint32_t>(deadline - now, INT_MAX)));
    if (!got) return;
    Handle(e);
    while (SDL_PollEvent(&e)) Handle(e);
    FlushPendingKey();
}

void Wake() {
    if (!g_started) return;
    SDL_Event e;
    SDL_zero(e);
    e.type = G().wakeEvent;
    SDL_PushEvent(&e);
}

}  // namespace plat::host::sdl
