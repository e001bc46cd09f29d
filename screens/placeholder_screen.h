#pragma once
// A screen that is not built yet: it enters, stays current and draws nothing.

struct CPlaceholderScreen {
    static void Enter();
    static void Update() {}
    static void Leave() {}
    static void Draw() {}
};
