#pragma once
// A screen that is not built yet: it enters, stays current and draws a fixed sample of every kind
// of frame item (a digit mesh, two sprites, one of them placed from the 640x480 layout, a
// bitmap-font line and a Japanese text line), so that a look at any screen shows the renderer.

struct CPlaceholderScreen {
    static void Enter();
    static void Update() {}
    static void Leave() {}
    static void Draw();
};
