// Dispatching messages in the headless host: SendMessage straight to a
// window procedure, and a posted message through the queue
// (PostMessage, GetMessage, TranslateMessage, DispatchMessage).
#include <benchmark/benchmark.h>

#include <windows.h>

#include "host/host.h"

namespace {

long g_count = 0;

LRESULT Counter(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
    if (message == WM_USER) {
        g_count += wParam;
        return g_count;
    }
    return DefWindowProc(hwnd, message, wParam, lParam);
}

HWND Window() {
    static HWND hwnd = [] {
        plat::host::StartHeadless();
        WNDCLASS wc{};
        wc.lpfnWndProc = Counter;
        wc.hbrBackground = HBRUSH(GetStockObject(WHITE_BRUSH));
        wc.lpszClassName = "BenchCounter";
        RegisterClass(&wc);
        HWND w = CreateWindow("BenchCounter", "Counter", WS_OVERLAPPED | WS_CAPTION | WS_SYSMENU,
                              10, 10, 200, 100, HWND(), HMENU(), HINSTANCE(), nullptr);
        ShowWindow(w, SW_SHOWNORMAL);
        plat::host::RunUntilIdle();  // the first paints are not part of the figure
        return w;
    }();
    return hwnd;
}

void BM_SendMessage(benchmark::State& state) {
    HWND hwnd = Window();
    for (auto _ : state) benchmark::DoNotOptimize(SendMessage(hwnd, WM_USER, 1, 0));
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_SendMessage);

void BM_PostGetDispatch(benchmark::State& state) {
    HWND hwnd = Window();
    MSG msg;
    for (auto _ : state) {
        PostMessage(hwnd, WM_USER, 1, 0);
        GetMessage(&msg, HWND(), 0, 0);
        TranslateMessage(&msg);
        benchmark::DoNotOptimize(DispatchMessage(&msg));
    }
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_PostGetDispatch);

// With 100 timers waiting in the background: what the pump's look at the
// timer list adds to every message.
void BM_PostGetDispatchWithTimers(benchmark::State& state) {
    HWND hwnd = Window();
    for (UINT id = 1; id <= 100; ++id) SetTimer(hwnd, id, 60000, nullptr);
    MSG msg;
    for (auto _ : state) {
        PostMessage(hwnd, WM_USER, 1, 0);
        GetMessage(&msg, HWND(), 0, 0);
        TranslateMessage(&msg);
        benchmark::DoNotOptimize(DispatchMessage(&msg));
    }
    for (UINT id = 1; id <= 100; ++id) KillTimer(hwnd, id);
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_PostGetDispatchWithTimers);

}  // namespace

BENCHMARK_MAIN();
