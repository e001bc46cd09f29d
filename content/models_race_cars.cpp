// The machines: every part the car drawing's tables name, made from one description per body
// type: its bodies by machine mode as poses of one parametric hull, its transformation frames as
// poses between two modes, and its wheels, turbines, flaps, cockpit detail, attachments and
// low-detail stand-in. Also the display stands of the machine-select screen.

#include <algorithm>
#include <cmath>
#include <map>
#include <stdexcept>
#include <string>
#include <tuple>

#include "content/models.h"
#include "content/race_models.h"
#include "content/race_shapes.h"
#include "layouts/car_model_set.h"
#include "render/team_bodies.h"

namespace content {

namespace {

// ---- Colours.
constexpr Colour kTyre{0.09f, 0.09f, 0.1f}, kRim{0.78f, 0.78f, 0.8f}, kDark{0.16f, 0.16f, 0.18f};
// Matt, gloss and glow inks take these colours; kGlass is the only one given an alpha, so the
// others keep Colour's default.
constexpr Colour kChrome{0.82f, 0.83f, 0.86f}, kGlass{0.1f, 0.16f, 0.26f, 0.85f}, kWhite{0.94f, 0.94f, 0.94f};
// kHeadlamp and kTaillamp feed GlowMaterial directly, while kHot and kCool are the far ends of
// GlowInk, reached only when a pose value is 1.
constexpr Colour kHeadlamp{1, 0.95f, 0.75f}, kTaillamp{0.95f, 0.08f, 0.05f}, kHot{1, 0.55f, 0.1f}, kCool{0.3f, 0.7f, 1};

// Only r, g and b are copied, so a machine's paint always gets Colour's default alpha.
Colour PaintColour(CPaint p) { return {p.r, p.g, p.b}; }

// One ink per role a body can paint with. Every MakeInks call adds all nine materials to the mesh,
// whether or not the builder then uses them.
struct Inks {
    Ink main, second, dark, glass, chrome, tyre, rim, headlamp, taillamp;
};
// type indexes kMachinePaints directly, so it must be a valid index there. The member order of the
// braced return must match the field order of Inks: main, second, dark, glass, chrome, tyre, rim,
// headlamp, taillamp.
Inks MakeInks(MeshBuilder& m, int type) {
    const CMachinePaint& l = kMachinePaints[size_t(type)];
    return {AddInk(m, GlossMaterial(PaintColour(l.main))),  AddInk(m, GlossMaterial(PaintColour(l.second))), AddInk(m, MattMaterial(kDark)),
            AddInk(m, GlossMaterial(kGlass, 40)), AddInk(m, GlossMaterial(kChrome, 40)), AddInk(m, MattMaterial(kTyre)),
            AddInk(m, GlossMaterial(kRim)),   AddInk(m, GlowMaterial(kHeadlamp)), AddInk(m, GlowMaterial(kTaillamp))};
}

// A glow whose strength follows a pose value (vents that light up in the boost modes).
Ink GlowInk(MeshBuilder& m, Colour hot, float strength) { return AddInk(m, GlowMaterial(Mix(kDark, hot, strength))); }

// Forwards an ink's material and vertex colour to MeshBuilder::Box, so the body builders can pass
// one Ink instead of two values.
void Box(MeshBuilder& m, V3 c, V3 h, Ink ink, float topScale = 1) { m.Box(c, h, ink.material, ink.argb, topScale); }

// ---- Poses: what a body looks like in each machine mode; frames lie between two poses.
struct Pose {
    // Four pose values whose meaning depends on the body type; the comments in Poses name them per
    // type. Zero everywhere is the plain mode-0 look and the default for types without poses.
    float a = 0, b = 0, c = 0, d = 0;
};
// Linear blend of each field: t = 0 gives x, t = 1 gives y. For example x.a = 0, y.a = 2.2 and t =
// 0.5 give a = 1.1.
Pose MixPose(const Pose& x, const Pose& y, float t) {
    return {x.a + (y.a - x.a) * t, x.b + (y.b - x.b) * t, x.c + (y.c - x.c) * t, x.d + (y.d - x.d) * t};
}

// Poses by machine mode, for each body type and piece (0 body, 2 second part or half).
std::array<Pose, 4> Poses(int type, int piece) {
    // Returns the poses for modes 0-3 in order, so the result is indexed by mode. Types 3, 10 and
    // 11-14 fall to the default and get four zero poses, so their bodies look the same in every
    // mode.
    switch (type) {
    // For type 0 in mode 3 the wing rises 3, the pods spread 2, the vents glow fully and the body
    // drops 0.2.
    case 0: return {{{0, 0, 0, 0}, {-1, 0.6f, 0, 0.6f}, {2.2f, 1.6f, 0.6f, 0.2f}, {3, 2, 1, 0.2f}}};  // wing, pods, vents, drop
    case 1:
    case 6: return {{{0, 0, 0, 0}, {0, 0, 0, 0.8f}, {0, 1, 0.6f, 0.8f}, {0, 1, 1, 0.8f}}};  // -, scoop, glow, drop
    case 2: return {{{0, 0, 0, 0}, {0.5f, 0, 0, 0}, {1.5f, 0, 1, 0.6f}, {2, 0, 1, 1}}};      // wing, -, skirts, glow
    case 4:
    case 7:
        if (piece == 2) return {{{0, 0, 0, 0}, {0.5f, 0, 0, 0}, {1, 0, 0, 0}, {1, 0, 0, 0}}};  // rider tucked
        return {{{0, 0, 0, 0}, {0.5f, 0, 0, 0}, {1, 0, 0, 0}, {1, 0, 0, 0}}};                   // vents open
    case 5:
        if (piece == 2) return {{{0, 0, 0, 0}, {0.5f, 0, 0, 0}, {1, 0, 0, 0}, {1, 0, 0, 0}}};  // wings swept
        return {{{0, 0, 0, 0}, {0.5f, 0, 0, 0}, {1, 0, 0, 0}, {1, 0, 0, 0}}};                   // nozzle glow
    case 8: return {{{0, 0, 0, 0}, {1, 0, 0, 0}, {1, 1, 0.5f, 0}, {1, 1, 1, 0}}};                // skids, fins, glow
    case 9: return {{{0, 0, 0, 0}, {0.5f, 0, 0, 0}, {1, 0, 0, 0}, {1, 0, 0, 0}}};                // scoop and wing
    default: return {};
    }
}

// Picks which mode the kIntoMode0 and kIntoMode2 frames start from; for types outside this set
// both start from a different mode.
bool FullForm(int type) { return type == 0 || type == 1 || type == 2 || type == 6 || type == 8; }

// Maps a transition to the mode whose pose the frames start from. Any transition without a case
// here starts from mode 2.
int TransitionFrom(int type, int transition) {
    switch (transition) {
    case kIntoMode0: return FullForm(type) ? 1 : 2;
    case kIntoMode1From0: return 0;
    case kIntoMode1From2: return 2;
    case kIntoMode1From3: return 3;
    case kIntoMode2: return FullForm(type) ? 1 : 0;
    default: return 2;
    }
}
// kTo is indexed without a check, so transition must lie in 0..kTransitionCount-1. Its last entry
// sends the final transition to mode 3, starting from mode 2 through the default in
// TransitionFrom.
int TransitionTo(int transition) {
    constexpr int kTo[kTransitionCount] = {0, 1, 1, 1, 2, 3};
    return kTo[transition];
}

// ---- Bodies.
void BodyType0(MeshBuilder& m, const Inks& k, const Pose& p, bool low) {
    // Negated so that a larger drop lowers the car. Every section goes through Shifted with the
    // same d and every box adds d to its y, so the whole body moves as one. Mode 1 has d = 0.6 and
    // sits 0.6 lower.
    const float d = -p.d;
    // Sections run nose to tail, z from -28 to 27; the headlamp box below sits at -28.2, just
    // ahead of the first section.
    Loft(m, {Shifted({-28, 1.2f, 2.6f, 1.4f, 3.4f, 0.9f, 4.0f}, d), Shifted({-16, 3.0f, 2.0f, 3.6f, 3.6f, 2.4f, 5.4f}, d),
             Shifted({-4, 4.5f, 1.6f, 5.0f, 4.0f, 3.5f, 7.4f}, d), Shifted({6, 5.5f, 1.6f, 6.0f, 4.2f, 4.2f, 8.2f}, d),
             Shifted({18, 5.0f, 1.8f, 5.4f, 4.6f, 3.6f, 7.6f}, d), Shifted({27, 3.5f, 2.4f, 3.8f, 4.6f, 2.6f, 6.2f}, d)},
         k.main);
    // The wing rises by the full pose value a. In mode 3, a = 3 and d = -0.2, so its centre is at
    // 10.4 + 3 - 0.2 = 13.2.
    Box(m, {0, 10.4f + p.a + d, 24}, {10.6f, 0.35f, 2.2f}, k.main);  // rear wing
    if (low) return;
    for (const float side : {-1.0f, 1.0f}) {
        // Pods move outward with b. Mode 1 (b = 0.6) puts them at x = ±7.2 and mode 2 (b = 1.6) at
        // ±8.2.
        LoftAt(m, side * (6.6f + p.b),
               {Shifted({0, 1.6f, 1.6f, 2.0f, 3.4f, 1.4f, 5.2f}, d), Shifted({16, 1.8f, 1.6f, 2.2f, 3.8f, 1.6f, 5.4f}, d),
                Shifted({21, 1.0f, 2.4f, 1.2f, 3.8f, 0.8f, 4.6f}, d)},
               k.second);
        // Centre and half-height both grow by half of a, so each plate's bottom stays at 8.0 + d
        // while its top reaches 11.2 + a + d, meeting the raised wing.
        Box(m, {side * 10.6f, 9.6f + p.a * 0.5f + d, 24}, {0.3f, 1.6f + p.a * 0.5f, 2.6f}, k.second);  // end plates
        // Same trick as the end plates: the pylon bottoms stay at 7.2 + d as the wing rises.
        Box(m, {side * 3, 8.6f + p.a * 0.5f + d, 23.5f}, {0.35f, 1.4f + p.a * 0.5f, 0.8f}, k.dark);   // pylons
        TubeZ(m, side * 10.1f, 9.52f, 19, 26, 0.8f, 1.1f, 8, k.chrome);                              // exhausts
        // Each side calls GlowInk, adding one more material per vent. c is 0 in modes 0 and 1, so
        // the vents stay dark there, and 1 in mode 3 for the full hot colour.
        Box(m, {side * 2.6f, 8.15f + d, 14}, {0.9f, 0.15f, 4}, GlowInk(m, kHot, p.c));               // vents
    }
    Box(m, {0, 8.5f + d, -1}, {1.5f, 1.3f, 1.7f}, k.second, 0.75f);  // helmet
    Box(m, {0, 8.2f + d, 3.2f}, {0.4f, 1.6f, 0.4f}, k.dark);        // roll hoop
    Box(m, {0, 4.3f + d, -28.2f}, {1.0f, 0.35f, 0.2f}, k.headlamp);
}

// Types 1 and 6: the saloon and the rally hatch.
void BodyCoupe(MeshBuilder& m, const Inks& k, const Pose& p, bool hatch, bool low) {
    // Same drop convention as type 0: a positive pose d lowers hull, glass and boxes together.
    const float d = -p.d;
    std::vector<Section> hull = {{-26, 7.2f, 1.6f, 7.6f, 3.4f, 6.4f, 4.6f}, {-14, 8.2f, 1.4f, 8.6f, 3.8f, 7.6f, 6.0f},
                                 {-4, 8.4f, 1.4f, 8.8f, 4.0f, 7.8f, 6.4f},   {14, 8.4f, 1.4f, 8.8f, 4.0f, 7.8f, 6.6f},
                                 {25, 7.6f, 1.8f, 8.0f, 4.0f, 7.0f, 6.2f}};
    // The hull sections are shifted in place before lofting, instead of wrapping each one in
    // Shifted as the glass sections are.
    for (Section& s : hull) s = Shifted(s, d);
    Loft(m, hull, k.main);
    // The hatch carries its roof to z = 21 and its glass to 24; the saloon stops at 9 and 15. The
    // rear glass section also stands taller on the hatch.
    const float roofEnd = hatch ? 21 : 9, glassEnd = hatch ? 24 : 15;
    Loft(m, {Shifted({-4, 7.2f, 6.2f, 7.0f, 6.6f, 6.6f, 6.8f}, d), Shifted({1, 7.2f, 6.2f, 6.6f, 8.6f, 5.6f, 10.4f}, d),
             Shifted({roofEnd, 7.2f, 6.2f, 6.6f, 8.6f, 5.6f, 10.4f}, d),
             Shifted({glassEnd, 7.2f, 6.2f, 7.0f, 6.6f, 6.6f, hatch ? 8.0f : 6.8f}, d)},
         k.glass);
    // Roof panel from z = 1 to roofEnd: the saloon gives centre 5 and half-length 4, covering
    // 1..9; the hatch gives centre 11 and half-length 10, covering 1..21.
    Box(m, {0, 10.5f + d, (1 + roofEnd) / 2}, {5.5f, 0.2f, (roofEnd - 1) / 2}, k.main);
    // Low detail keeps only hull, glass and roof.
    if (low) return;
    Box(m, {0, 4.2f + d, 0}, {8.85f, 0.5f, 24}, k.second);  // side stripe
    for (const float side : {-1.0f, 1.0f}) {
        Box(m, {side * 5.4f, 4.1f + d, -26.1f}, {1.6f, 0.6f, 0.2f}, k.headlamp);
        Box(m, {side * 5.6f, 4.5f + d, 25.1f}, {1.4f, 0.5f, 0.2f}, k.taillamp);
        // As b goes from 0 to 1 (mode 2 onward), the flaps' centre falls 0.6 while their
        // half-height grows 0.5, so they span 0.1..1.5 (plus d) instead of 1.2..1.6.
        Box(m, {side * 4, 1.4f + d - p.b * 0.6f, 24.5f}, {2.4f, 0.2f + p.b * 0.5f, 0.4f}, k.dark);  // diffuser flaps
    }
    // Centre and half-height rise together by 0.5b, so the scoop's base stays at 6.1 + d and its
    // top rises by b.
    Box(m, {0, 6.5f + d + p.b * 0.5f, -12}, {2.2f, 0.4f + p.b * 0.5f, 3}, k.dark, 0.8f);  // bonnet scoop
    // Grille glow strength follows c: 0, 0, 0.6 and 1 across modes 0-3 for types 1 and 6.
    Box(m, {0, 2.6f + d, -26.3f}, {4.5f, 0.8f, 0.2f}, GlowInk(m, kCool, p.c));           // grille glow
    // Only type 6 reaches here with hatch set; it adds the roof scoop and a three-bar bull bar.
    if (hatch) {
        Box(m, {0, 11 + d, 6}, {1.6f, 0.6f, 3}, k.second, 0.7f);                 // roof scoop
        Bar(m, {-6, 2.5f + d, -27}, {6, 2.5f + d, -27}, 0.35f, k.chrome);        // bull bar
        Bar(m, {-6, 2.5f + d, -27}, {-6, 5 + d, -26.5f}, 0.3f, k.chrome);
        Bar(m, {6, 2.5f + d, -27}, {6, 5 + d, -26.5f}, 0.3f, k.chrome);
    }
}

// Type 2 takes no drop; its pose d only feeds the underbody glow through max(c, d).
void BodyType2(MeshBuilder& m, const Inks& k, const Pose& p, bool low) {
    Loft(m, {{-27, 9, 1.6f, 10, 2.6f, 8, 3.2f}, {-12, 10.5f, 1.4f, 11.5f, 4.0f, 9, 5.4f}, {4, 11, 1.4f, 12, 4.6f, 8, 7.0f},
             {20, 11, 1.6f, 12, 5.0f, 9, 7.4f}, {26, 10, 2.0f, 11, 5.0f, 8.5f, 6.8f}},
         k.main);
    Loft(m, {{-9, 4, 6.8f, 4.5f, 7.6f, 2.4f, 8.0f}, {-3, 4.5f, 6.8f, 5.0f, 8.6f, 3.2f, 9.4f}, {7, 4.5f, 6.8f, 4.8f, 8.4f, 3.0f, 9.0f},
             {11, 4, 7.0f, 4.2f, 7.6f, 2.6f, 7.8f}},
         k.glass);
    // The wing rises by a: 0, 0.5, 1.5 and 2 across the modes.
    Box(m, {0, 9.5f + p.a, 23}, {9.5f, 0.35f, 2}, k.second);
    if (low) return;
    // Inside this loop the skirts' centre falls 1.6c while their half-height grows 1.5c. At c = 0
    // they span 2.9..3.5; at c = 1 they span -0.2..3.4, hanging below the body.
    for (const float side : {-1.0f, 1.0f}) {
        // The wing supports keep their base at 6.4 while their top follows the wing up.
        Box(m, {side * 9.5f, 7.8f + p.a * 0.5f, 23}, {0.4f, 1.4f + p.a * 0.5f, 1.6f}, k.dark);
        // Skirts close over the wheel wells as the wheels come up.
        for (const float z : {-14.0f, 15.0f})
            Box(m, {side * 11.2f, 3.2f - 1.6f * p.c, z}, {0.9f, 0.3f + 1.5f * p.c, 4.2f}, k.second);
        // max(c, d) lights the underglow as soon as either value is set. It is 0 in modes 0 and 1
        // and 1 in modes 2 and 3.
        Box(m, {side * 5.5f, 0.9f, 0}, {3.5f, 0.2f, 20}, GlowInk(m, kCool, std::max(p.c, p.d)));
        Box(m, {side * 7, 3.4f, -27.1f}, {2.2f, 0.5f, 0.2f}, k.headlamp);
    }
    // Each tuple is an exhaust's x, y and tail-end z; its tube runs from z - 5 to z + 0.5.
    for (const auto& [x, y, z] : {std::tuple{-8.46f, 9.02f, 21.6f}, {-3.39f, 8.6f, 19.9f}, {3.39f, 8.6f, 19.9f}, {8.46f, 9.02f, 21.6f}})
        TubeZ(m, x, y, z - 5, z + 0.5f, 0.9f, 1.2f, 8, k.dark);
}

// Type 3 takes no pose; its Poses entry is all zero, so every mode and frame builds the same body.
void BodyType3(MeshBuilder& m, const Inks& k, bool low) {
    Loft(m, {{-29, 0.6f, 1.8f, 0.8f, 2.4f, 0.5f, 2.8f}, {-10, 1.6f, 1.6f, 2.0f, 3.0f, 1.4f, 3.8f}, {4, 3.2f, 1.4f, 3.6f, 4.0f, 2.6f, 5.4f},
             {14, 4.2f, 1.6f, 4.6f, 4.6f, 3.4f, 6.4f}, {24, 3.8f, 2.0f, 4.0f, 4.6f, 3.0f, 6.0f}},
         k.main);
    Loft(m, {{0, 2.4f, 5.2f, 2.6f, 6.2f, 1.2f, 6.8f}, {4, 2.6f, 5.2f, 2.8f, 7.0f, 1.6f, 7.8f}, {8, 2.6f, 5.2f, 2.6f, 6.4f, 1.4f, 6.6f}},
         k.glass);
    if (low) return;
    Box(m, {0, 7.4f, 15}, {2.6f, 1.6f, 3.6f}, k.chrome);     // engine
    Box(m, {0, 9.8f, 14}, {1.5f, 0.9f, 2.2f}, k.second, 0.7f);  // supercharger scoop
    Box(m, {0, 3.3f, -10}, {2.1f, 0.15f, 10}, k.second);        // stripe
    // Three pipes, each running from z - 4 to z + 1 around the listed point.
    for (const auto& [x, y, z] : {std::tuple{-1.9f, 6.57f, 17.14f}, {1.9f, 6.57f, 17.14f}, {0.0f, 3.52f, 17.5f}})
        TubeZ(m, x, y, z - 4, z + 1, 0.8f, 1.1f, 8, k.dark);
}

// Shared by types 4 and 7; twin (type 7) raises the tail section from 2.6 to 4.2.
void BodyBikeHull(MeshBuilder& m, const Inks& k, const Pose& p, bool twin, bool low) {
    Loft(m, {{-24, 0.8f, 1.5f, 1.2f, 2.6f, 0.8f, 3.4f}, {-12, 3.4f, 1.0f, 4.2f, 2.8f, 3.0f, 4.4f},
             {6, 4.0f, 1.0f, 5.0f, 3.0f, 3.4f, 4.6f}, {20, twin ? 4.2f : 2.6f, 1.6f, twin ? 4.6f : 3.0f, 3.2f, twin ? 3.6f : 2.0f, 4.0f}},
         k.main);
    if (low) return;
    for (const float side : {-1.0f, 1.0f}) {
        // The side glows widen with a, from half-width 0.5 up to 1.1. Each side adds its own
        // material, green for the twin and violet otherwise.
        Box(m, {side * 4.6f, 2.4f, 8}, {0.5f + 0.6f * p.a, 0.4f, 5}, GlowInk(m, twin ? Colour{0.3f, 1, 0.5f} : Colour{0.8f, 0.3f, 1}, p.a));
        Box(m, {side * 1.5f, 2.6f, -24.1f}, {0.7f, 0.5f, 0.2f}, k.headlamp);
    }
    TubeZ(m, -8.6f, 2.0f, -15, -10, 0.9f, 1.2f, 8, k.dark);  // the flame nozzle sits here
    TubeZ(m, 0, 11.66f, 12, 16, 1.0f, 1.3f, 8, k.dark);       // and the exhaust above the tail
    Box(m, {0, 8, 14}, {0.6f, 3.6f, 1.0f}, k.dark);            // its mast
}

// Piece 2 of the bikes: the lower fairing plus a rider who crouches as the pose value a goes from
// 0 to 1.
void BodyBikeFairing(MeshBuilder& m, const Inks& k, const Pose& p, bool low) {
    Loft(m, {{-14, 1.6f, 1.2f, 2.4f, 3.0f, 1.4f, 4.0f}, {-4, 2.8f, 1.2f, 3.4f, 3.4f, 2.2f, 5.2f}, {6, 2.6f, 1.2f, 3.0f, 3.0f, 1.8f, 4.0f}},
         k.second);
    const float tuck = p.a;
    // At full tuck the rider's centre moves from (6.2, 2) to (5.2, 1) in y and z; the helmet drops
    // 1.4 to y = 7.4 and moves forward to z = -0.8.
    Box(m, {0, 6.2f - tuck, 2 - tuck}, {1.6f, 2.0f, 1.6f}, k.dark);      // rider
    Box(m, {0, 8.8f - 1.4f * tuck, 0.2f - tuck}, {1.2f, 1.1f, 1.3f}, k.main);  // helmet
    if (low) return;
    // Each arm runs from a shoulder that follows the tuck to a fixed grip at (±2.2, 4.6, -8), so
    // the arms stay on the bars in every pose.
    for (const float side : {-1.0f, 1.0f}) Bar(m, {side * 1.4f, 7 - tuck, 1 - tuck}, {side * 2.2f, 4.6f, -8}, 0.35f, k.dark);  // arms
}

// Piece 0 of type 5; its pose value a only lights the two nozzles.
void BodyType5(MeshBuilder& m, const Inks& k, const Pose& p, bool low) {
    Loft(m, {{-28, 0.8f, 1.8f, 1.2f, 2.8f, 0.8f, 3.4f}, {-14, 3.0f, 1.4f, 3.6f, 3.6f, 2.6f, 5.0f}, {0, 4.2f, 1.4f, 4.8f, 4.2f, 3.4f, 6.4f},
             {16, 4.6f, 1.6f, 5.0f, 4.6f, 3.6f, 6.6f}, {26, 3.6f, 2.2f, 3.8f, 4.6f, 2.8f, 6.0f}},
         k.main);
    Loft(m, {{-10, 2.4f, 5.6f, 2.8f, 6.6f, 1.2f, 7.2f}, {-4, 2.8f, 5.8f, 3.0f, 7.6f, 1.8f, 8.4f}, {2, 2.6f, 6.0f, 2.6f, 6.8f, 1.4f, 7.0f}},
         k.glass);
    Box(m, {0, 9.5f, 21}, {0.3f, 3.2f, 3.2f}, k.second, 0.5f);  // tail fin
    if (low) return;
    for (const float side : {-1.0f, 1.0f}) {
        // Each nozzle tube ends at z = 24.2, and the glowing disc just behind it at 24.3 closes
        // the opening.
        TubeZ(m, side * 3.6f, 7, 18, 24.2f, 1.4f, 1.6f, 10, k.dark);
        DiscZ(m, side * 3.6f, 7, 24.3f, 1.2f, 10, 1, GlowInk(m, kCool, p.a));
    }
    Box(m, {0, 3.5f, -4}, {4.9f, 0.12f, 10}, k.second);  // stripe
}

// Piece 2 of type 5; sweep, its pose value a, pulls the tips inward and back.
void WingsType5(MeshBuilder& m, const Inks& k, const Pose& p) {
    const float sweep = p.a;
    for (const float side : {-1.0f, 1.0f}) {
        // At sweep 0 the tips sit at x = ±13.5, z = 14; at sweep 1 they sit at ±9, z = 20, while
        // the root's leading corner moves from z = -6 to -2.
        const float tipX = side * (13.5f - 4.5f * sweep), tipZ = 14 + 6 * sweep;
        Plate(m, {{side * 3.8f, -6 + 4 * sweep}, {tipX, tipZ}, {tipX, tipZ + 3}, {side * 3.8f, 20}}, 3.4f, 0.25f, k.main);
        // The tip fins follow the tip position, so they move with the sweep.
        Box(m, {tipX, 4.2f, tipZ + 1.5f}, {0.25f, 1.0f, 1.6f}, k.second);  // wing-tip fins
    }
}

// Type 8: the wheeled hull; skids and floats come down and fins rise with the pose.
void BodyType8(MeshBuilder& m, const Inks& k, const Pose& p, bool low) {
    // Type 8 uses no drop; its pose sets skids (a), fins (b) and side glow (c).
    Loft(m, {{-27, 0.8f, 2.8f, 2.0f, 4.0f, 1.6f, 4.6f}, {-14, 6, 2.0f, 8, 4.6f, 7, 5.8f}, {4, 8, 2.0f, 9.6f, 5.0f, 8.4f, 6.4f},
             {24, 7.4f, 2.4f, 8.8f, 5.0f, 7.8f, 6.2f}},
         k.main);
    // Low detail keeps the hull and this strake only.
    Box(m, {0, 5.2f, 0}, {9.7f, 0.4f, 20}, k.second);  // rubbing strake
    if (low) return;
    const float skid = p.a, fins = p.b;
    for (const float side : {-1.0f, 1.0f}) {
        // The skids move out to x = ±(10.5 + skid), reaching 11.5 at skid = 1, and their sections
        // shrink by the same value.
        LoftAt(m, side * (10.5f + skid), {{-16, 0.8f, 2.4f - 1.4f * skid, 1.4f, 3.0f - skid, 1.0f, 3.6f - skid}, {18, 1.0f, 2.4f - 1.4f * skid, 1.6f, 3.0f - skid, 1.2f, 3.6f - skid}},
               k.second);
        // The fin's base stays at 6 while its top rises from 8 to 13 as fins goes from 0 to 1.
        Box(m, {side * 6, 7 + 2.5f * fins, 19}, {0.3f, 1 + 2.5f * fins, 2.6f}, k.main, 0.6f);
        // Glow strength c runs 0, 0, 0.5 and 1 over modes 0-3.
        Box(m, {side * 9.96f, 5.9f, 22}, {0.9f, 0.9f, 2.4f}, GlowInk(m, kCool, p.c));
    }
}

// The canopy and wheel arches are built as separate part-table parts through BuildPart, not as
// body pieces.
void CanopyType8(MeshBuilder& m, const Inks& k) {
    Loft(m, {{-8, 4, 6.2f, 4.8f, 7.6f, 2.4f, 8.6f}, {-2, 4.6f, 6.2f, 5.2f, 8.8f, 3.2f, 9.6f}, {6, 4.2f, 6.2f, 4.6f, 8.0f, 2.6f, 8.6f}},
         k.glass);
}

void ArchesType8(MeshBuilder& m, const Inks& k) {
    for (const float side : {-1.0f, 1.0f})
        for (const float z : {-15.0f, 16.0f}) Box(m, {side * 9.4f, 5.6f, z}, {1.6f, 0.4f, 3.8f}, k.second);
}

// Piece 0 of type 9, and of types 11-14 with a zero pose.
void BodyBuggy(MeshBuilder& m, const Inks& k, const Pose& p, bool low) {
    Loft(m, {{-24, 4, 2.4f, 5, 4.4f, 4.2f, 5.4f}, {-12, 6, 2.2f, 7, 4.8f, 6, 6.2f}, {10, 6.4f, 2.2f, 7.4f, 5.0f, 6.2f, 6.4f},
             {22, 5.2f, 2.8f, 6, 5.0f, 5, 6.0f}},
         k.main);
    Box(m, {0, 7.4f, 16}, {3.6f, 1.4f, 3.8f}, k.chrome);  // engine
    // The scoop's base stays at 6.6 while its top rises 1.2 with a.
    Box(m, {0, 7.2f + p.a * 0.6f, -14}, {2.0f, 0.6f + p.a * 0.6f, 3}, k.second, 0.7f);  // bonnet scoop
    if (low) return;
    Box(m, {0, 8.2f, 1.5f}, {1.3f, 1.2f, 1.4f}, k.second, 0.8f);  // helmet
    for (const float side : {-1.0f, 1.0f}) {
        TubeZ(m, side * 6.3f, 7.9f, 15, 20.6f, 0.7f, 0.9f, 8, k.dark);
        TubeZ(m, side * 8.3f, 0.9f, 9, 13.8f, 0.6f, 0.8f, 8, k.dark);
        Box(m, {side * 3, 4.4f, -24.2f}, {1.2f, 0.8f, 0.2f}, k.headlamp);
    }
}

// The roll cage; `variant` (0 plain, 1 roof rack, 2 big wing, 3 light bar, 4 snorkel).
void CageBuggy(MeshBuilder& m, const Inks& k, const Pose& p, int variant) {
    // Every cage bar uses the dark ink; the four side bars and two cross bars form a box-shaped
    // hoop frame.
    const Ink bar = k.dark;
    for (const float side : {-1.0f, 1.0f}) {
        Bar(m, {side * 5.5f, 5.5f, -7}, {side * 4.5f, 12, -3}, 0.35f, bar);
        Bar(m, {side * 5.5f, 5.5f, 10}, {side * 4.5f, 12, 6}, 0.35f, bar);
        Bar(m, {side * 4.5f, 12, -3}, {side * 4.5f, 12, 6}, 0.35f, bar);
    }
    Bar(m, {-4.5f, 12, -3}, {4.5f, 12, -3}, 0.35f, bar);
    Bar(m, {-4.5f, 12, 6}, {4.5f, 12, 6}, 0.35f, bar);
    // Types 11-14 pass a zero pose, so only variant 2 (type 12) gets a fixed wing. Type 9 passes
    // variant 0, so its wing comes from its pose alone: 0, 0.5, 1 and 1 over the modes.
    const float wing = p.a + (variant == 2 ? 1 : 0);
    // With no lift, as for type 9 in mode 0, the wing and its struts are left out.
    if (wing > 0) {
        // At wing = 1 the panel sits at y = 14.0, and its struts run up to it from the top corners
        // of the rear hoop (±4.5, 12, 6).
        Box(m, {0, 12.6f + 1.4f * wing, 12}, {7.5f, 0.3f, 2}, k.second);
        for (const float side : {-1.0f, 1.0f}) Bar(m, {side * 4.5f, 12, 6}, {side * 4.5f, 12.6f + 1.4f * wing, 12}, 0.3f, bar);
    }
    // Variants 1, 3 and 4 add a roof rack, a light bar and a snorkel; variant 0 adds nothing.
    if (variant == 1) Box(m, {0, 12.8f, 1.5f}, {4.2f, 0.4f, 4}, k.second);
    if (variant == 3) Box(m, {0, 12.8f, -3}, {4.4f, 0.5f, 0.5f}, k.headlamp);
    if (variant == 4) Bar(m, {5.8f, 6, -10}, {5.8f, 13, -9}, 0.6f, k.second);
}

// Piece 0 of type 10; its Poses entry is all zero, so no pose is taken.
void CabType10(MeshBuilder& m, const Inks& k, bool low) {
    Box(m, {0, 10, -15.5f}, {9.6f, 6.6f, 7.5f}, k.main, 0.96f);
    Box(m, {0, 12.5f, -23.1f}, {8, 2.6f, 0.15f}, k.glass);  // windscreen
    Box(m, {0, 10.5f, -6}, {9.2f, 6.2f, 2.4f}, k.main);     // sleeper
    if (low) return;
    Box(m, {0, 5.4f, -23.2f}, {6.2f, 2.4f, 0.3f}, k.chrome);  // grille
    Box(m, {0, 17, -17}, {9.8f, 0.4f, 6}, k.second);           // visor
    for (const float side : {-1.0f, 1.0f}) {
        Box(m, {side * 7.8f, 4.6f, -23.3f}, {1.2f, 0.7f, 0.2f}, k.headlamp);
        Box(m, {side * 10.1f, 12, -19}, {0.4f, 1.2f, 0.8f}, k.dark);  // mirrors
    }
}

// Piece 2 of type 10, carrying the body behind the cab.
void ChassisType10(MeshBuilder& m, const Inks& k, bool low) {
    Box(m, {0, 3.4f, 5}, {5.8f, 1.1f, 20}, k.dark);
    Box(m, {0, 8.4f, 15}, {9.4f, 4.2f, 9.5f}, k.second, 0.98f);  // box body
    if (low) return;
    Box(m, {0, 2.6f, 24.6f}, {9.6f, 0.6f, 0.5f}, k.dark);  // bumper
    for (const float side : {-1.0f, 1.0f}) Box(m, {side * 7, 5, 24.9f}, {1.4f, 0.6f, 0.2f}, k.taillamp);
}

// Nine inks are added first, even when the piece builds nothing. Types 0, 1, 6, 2, 3 and 8 ignore
// piece and build their full body for every piece index. The others build only for the pieces they
// test, so any other piece ends up with materials but no faces.
void BuildBody(MeshBuilder& m, int type, int piece, const Pose& p, bool low) {
    const Inks k = MakeInks(m, type);
    switch (type) {
    case 0: BodyType0(m, k, p, low); break;
    case 1: BodyCoupe(m, k, p, false, low); break;
    case 6: BodyCoupe(m, k, p, true, low); break;
    case 2: BodyType2(m, k, p, low); break;
    case 3: BodyType3(m, k, low); break;
    case 4:
    case 7:
        if (piece == 0) BodyBikeHull(m, k, p, type == 7, low);
        // Piece 1 of the bikes is a flat underglow, green for type 7 and violet for type 4.
        if (piece == 1) Box(m, {0, 0.7f, -2}, {2.8f, 0.2f, 12}, AddInk(m, GlowMaterial(type == 7 ? Colour{0.3f, 1, 0.6f} : Colour{0.8f, 0.3f, 1})));
        if (piece == 2) BodyBikeFairing(m, k, p, low);
        // Piece 3 of the bikes is the windscreen alone.
        if (piece == 3) Box(m, {0, 5.6f, -8.6f}, {2.3f, 1.3f, 0.15f}, k.glass, 0.8f);
        break;
    case 5:
        if (piece == 0) BodyType5(m, k, p, low);
        if (piece == 2) WingsType5(m, k, p);
        break;
    case 8: BodyType8(m, k, p, low); break;
    case 9:
        if (piece == 0) BodyBuggy(m, k, p, low);
        if (piece == 2) CageBuggy(m, k, p, 0);
        break;
    case 10:
        if (piece == 0) CabType10(m, k, low);
        if (piece == 2) ChassisType10(m, k, low);
        break;
    // Every type above 10 lands here, and type - 10 picks the cage variant: 11 roof rack, 12 wing,
    // 13 light bar, 14 snorkel.
    default:  // machines 11-14: buggies of their own colours and cages
        if (piece == 0) BodyBuggy(m, k, {}, low);
        if (piece == 2) CageBuggy(m, k, {}, type - 10);
        break;
    }
}

// A stand-in for far away: the hull alone, with blocks for the wheels.
void BuildLowDetail(MeshBuilder& m, int type) {
    // Uses the mode-0 pose of piece 0 with low set. Bikes add their fairing and rider, and type 10
    // its chassis, both with a zero pose.
    BuildBody(m, type, 0, Poses(type, 0)[0], true);
    if (type == 4 || type == 7) BuildBody(m, type, 2, {}, true);
    if (type == 10) BuildBody(m, type, 2, {}, true);
    const Ink tyre = AddInk(m, MattMaterial(kTyre));
    // Bikes have no wheel blocks; the tyre material is added before this test.
    if (type == 4 || type == 7) return;
    // Four blocks at x = ±9, z = ±15 stand in for the wheels.
    for (const float side : {-1.0f, 1.0f})
        for (const float z : {-15.0f, 15.0f}) Box(m, {side * 9, 3, z}, {1.2f, 3, 3}, tyre);
}

// ---- Cockpit detail by mode: dash, wheel and a lamp whose colour shows the mode.
void BuildNear(MeshBuilder& m, int type, int mode) {
    struct Seat {
        float x, y, z;
    };
    // Indexed by body type, so type must be 0-14. Type 10's seat sits high and forward in the cab.
    constexpr Seat kSeats[15] = {{0, 6.6f, -4}, {-3, 6.4f, -2}, {0, 6.4f, -4}, {0, 5.2f, 1.5f}, {0, 6.4f, -6},
                                 {0, 5.8f, -6}, {-3, 6.6f, -1}, {0, 6.4f, -6}, {0, 6.0f, -4}, {0, 6.4f, -4},
                                 {-4, 10.5f, -19}, {0, 6.4f, -4}, {0, 6.4f, -4}, {0, 6.4f, -4}, {0, 6.4f, -4}};
    // mode & 3 keeps the index in 0-3, so any mode value picks one of the four colours.
    constexpr Colour kModeLamps[4] = {{0.2f, 1, 0.3f}, {0.2f, 0.6f, 1}, {1, 0.5f, 0.1f}, {1, 0.15f, 0.6f}};
    const Seat& s = kSeats[type];
    const Ink dash = AddInk(m, MattMaterial(kDark));
    const Ink grip = AddInk(m, MattMaterial(kTyre));
    const Ink lamp = AddInk(m, GlowMaterial(kModeLamps[mode & 3]));
    Box(m, {s.x, s.y, s.z - 2}, {2.6f, 0.6f, 0.8f}, dash);
    // Six bars join points 60 degrees apart on a circle of radius 1.2, centred 1.2 above the seat
    // in a plane of constant z. Together they make a hexagonal steering rim.
    for (int i = 0; i < 6; ++i) {
        const float a = 6.2831853f * float(i) / 6, b = 6.2831853f * float(i + 1) / 6;
        Bar(m, {s.x + std::cos(a) * 1.2f, s.y + 1.2f + std::sin(a) * 1.2f, s.z - 0.8f},
            {s.x + std::cos(b) * 1.2f, s.y + 1.2f + std::sin(b) * 1.2f, s.z - 0.8f}, 0.18f, grip);
    }
    // The mode lamp sits on the dash's right end.
    Box(m, {s.x + 1.8f, s.y + 0.7f, s.z - 2.2f}, {0.4f, 0.2f, 0.2f}, lamp);
}

// ---- Extra models: spoilers, fins and lamps by mode.
void BuildExtra(MeshBuilder& m, int type, int mode) {
    const Inks k = MakeInks(m, type);
    // lift is 0 in mode 0, 0.8 in mode 1, and 1.6 in modes 2 and 3.
    const float lift = mode == 0 ? 0 : mode == 1 ? 0.8f : 1.6f;
    // The glow material is always added. It is fully hot in modes 2 and above and the dark end
    // otherwise.
    const Ink glow = GlowInk(m, kHot, mode >= 2 ? 1.0f : 0.0f);
    switch (type) {
    case 1:
    case 6:
        // The spoiler rises 2 lift and widens by lift; in mode 2 its centre is at y = 10.2.
        Box(m, {0, 7 + 2 * lift, 23.5f}, {6.5f + lift, 0.3f, 1.4f + 0.2f * lift}, k.second);
        // The supports' bottoms stay at 6.2 while their tops rise to 6.6 + 2 lift, just under the
        // spoiler.
        for (const float side : {-1.0f, 1.0f}) Box(m, {side * 4, 6.4f + lift, 23.5f}, {0.3f, 0.2f + lift, 0.6f}, k.dark);
        if (mode >= 2) Box(m, {0, 7.4f + 2 * lift, 24.9f}, {6.5f, 0.15f, 0.1f}, glow);
        break;
    case 2: Box(m, {0, 9 + lift, 10}, {0.3f, 1.2f + lift, 4}, mode >= 2 ? glow : k.second, 0.5f); break;
    case 5:
        // The canard plates' outer tips move inward from x = ±5.5 to ±3.9 and back by lift.
        for (const float side : {-1.0f, 1.0f}) Plate(m, {{side * 2.6f, -20}, {side * (5.5f - lift), -16 + lift}, {side * 2.8f, -15}}, 3.6f, 0.2f, k.second);
        break;
    // The mast's base stays at 7 while its top rises to 11 + 3 lift; from mode 2 on it glows.
    case 8: Box(m, {0, 9 + lift * 1.5f, 14}, {0.25f, 2 + lift * 1.5f, 0.25f}, mode >= 2 ? glow : k.chrome); break;
    case 9:
        Box(m, {0, 12.9f, -3.5f}, {3.5f, 0.4f, 0.4f}, mode >= 2 ? glow : k.headlamp);
        break;
    default: break;
    }
}

// ---- Attachment model 0x52: body type 0's pods and front wings, body type 3's wing, the hover
// bikes' struts and boost ring.
void BuildAttachment(MeshBuilder& m, int part) {
    const Inks k = MakeInks(m, 0);
    // Maps the four wing parts to modes 0-3. Any other part also gets 3, but only the wing cases
    // read it.
    const int wingMode = part == car0::kWingMode0 ? 0 : part == car0::kWingMode1 ? 1 : part == car0::kWingMode2 ? 2 : 3;
    switch (part) {
    case car0::kWingMode0:
    case car0::kWingMode1:
    case car0::kWingMode2:
    case car0::kWingMode3: {
        // Mode 1 lowers the front wing 0.4; modes 2 and 3 raise it 0.8 and 1.2.
        const float lift = wingMode == 1 ? -0.4f : wingMode == 2 ? 0.8f : wingMode == 3 ? 1.2f : 0;
        Box(m, {0, 1.7f + lift, -26.2f}, {9.5f, 0.25f, 1.8f}, k.main);
        for (const float side : {-1.0f, 1.0f}) Box(m, {side * 9.5f, 2.2f + lift, -26.2f}, {0.25f, 0.9f, 2}, k.second);
        // The glow strip appears only in modes 2 and 3, at strength 0.6 and 1.
        if (wingMode >= 2) Box(m, {0, 2.3f + lift, -25}, {8, 0.15f, 0.6f}, GlowInk(m, kHot, wingMode == 3 ? 1.0f : 0.6f));
        break;
    }
    case 0x0B:
    case 0x0C:
    case 0x0D:
    // Parts 0x0B-0x0E are mudguards over the front wheels.
    case 0x0E: Box(m, {0, 2.9f, 0}, {0.9f, 0.35f, 3.1f}, k.second); break;  // mudguards over the front wheels
    case car3::kWing: {
        // A second set of nine inks, with type 3's paint for the wing.
        const Inks y = MakeInks(m, 3);
        Box(m, {0, 14, 23}, {10.5f, 0.4f, 3}, y.main);
        for (const float side : {-1.0f, 1.0f}) {
            Box(m, {side * 10.5f, 13, 23}, {0.3f, 2, 3.4f}, y.second);
            Bar(m, {side * 4, 6, 19}, {side * 5, 14, 22}, 0.4f, y.dark);
        }
        break;
    }
    case car4::kStruts: {
        const Ink dark = AddInk(m, MattMaterial(kDark));
        for (const float side : {-1.0f, 1.0f}) {
            Box(m, {side * 4, 0.2f, 0}, {0.4f, 0.3f, 12}, dark);
            Bar(m, {side * 4, 0.3f, -6}, {side * 3, 2.2f, -6}, 0.3f, dark);
            Bar(m, {side * 4, 0.3f, 6}, {side * 3, 2.2f, 6}, 0.3f, dark);
        }
        break;
    }
    case car4::kBoostRing: {
        const Ink glow = AddInk(m, GlowMaterial({0.7f, 0.4f, 1}));
        // Eight bars on a circle of radius 4.5 around (0, 3) in the plane z = 19 form an octagonal
        // ring.
        for (int i = 0; i < 8; ++i) {
            const float a = 6.2831853f * float(i) / 8, b = 6.2831853f * float(i + 1) / 8;
            Bar(m, {std::cos(a) * 4.5f, 3 + std::sin(a) * 4.5f, 19}, {std::cos(b) * 4.5f, 3 + std::sin(b) * 4.5f, 19}, 0.3f, glow);
        }
        break;
    }
    default: break;
    }
}

// ---- Wheels and other parts of the part tables.
void BuildPart(MeshBuilder& m, int type, int model, int part, float radius) {
    // Parts are built about the origin for the wheel drawer to place. radius comes from the part
    // row (row.y + 0.9 in BuildRoles), so wheels fit their row height.
    const Inks k = MakeInks(m, type);
    // Wheels of the current radius and inks; only the width and spoke count change by part.
    const auto tyre = [&](float width, int spokes) { Wheel(m, radius, width, k.tyre, k.rim, spokes); };
    switch (type) {
    case 0:
        // Parts 0x04-0x07 are discs at 0.55 of the wheel radius.
        if (part >= 0x04 && part <= 0x07) {  // brake discs inside the front wheels
            m.Cylinder({0, 0, 0}, radius * 0.55f, 0.25f, 10, k.chrome.material, k.chrome.argb);
        } else if (part >= 0x0A && part <= 0x0F) {  // struts towards the body
            // Even part numbers reach towards +x and odd ones towards -x; 0x0A ends at x = 3.2.
            const float side = (part % 2 == 0) ? 1.0f : -1.0f;
            Bar(m, {0, 0.4f, 0}, {side * 3.2f, 1.2f, 0}, 0.3f, k.dark);
        } else if (part == 0x08 || part == 0x09) {
            // Parts 0x08 and 0x09 are plain 14-sided cylinders, with no rim ink.
            m.Cylinder({0, 0, 0}, radius, 1.9f, 14, k.tyre.material, k.tyre.argb);
        } else if (part == 0x14 || part == 0x15) {
            Wheel(m, radius * 0.7f, 1.95f, k.dark, k.rim, 6);
        } else {
            tyre(1.1f, 5);
        }
        return;
    case 3:
        if (part == car3::kWheelieBar) {
            Box(m, {0, 0.6f, 2.6f}, {0.3f, 0.3f, 3}, k.dark);
            m.Cylinder({0, 0, 5.4f}, 0.8f, 0.8f, 8, k.tyre.material, k.tyre.argb);
        } else {
            // The rear tyre is 2.6 wide with 6 spokes; the others are 0.6 wide with 4.
            tyre(part == car3::kRearTyre ? 2.6f : 0.6f, part == car3::kRearTyre ? 6 : 4);
        }
        return;
    case 4:
    case 7:
        if (part == car4::kTailFin) {
            if (type == 7) {
                // Type 7 gets twin fins at x = ±2.6; type 4 gets one central fin.
                for (const float side : {-1.0f, 1.0f}) Box(m, {side * 2.6f, 2, 0}, {0.3f, 2.4f, 2.4f}, k.second, 0.6f);
            } else {
                Box(m, {0, 2, 0}, {0.3f, 2.6f, 2.6f}, k.second, 0.6f);
            }
            return;
        }
        // Turbines: a blade disc turning about x inside a ring.
        m.Cylinder({0, 0, 0}, 3.2f, 0.6f, 12, k.dark.material, k.dark.argb);
        // Six blades, each drawn as two bars at x = ±0.7 from the axis out to radius 2.9 in the YZ
        // plane. Colours alternate between main and chrome by blade.
        for (int b = 0; b < 6; ++b) {
            const float a = 6.2831853f * float(b) / 6;
            for (const float side : {-0.7f, 0.7f})
                Bar(m, {side, 0, 0}, {side, std::cos(a) * 2.9f, std::sin(a) * 2.9f}, 0.3f, b % 2 ? k.main : k.chrome);
        }
        return;
    case 1:
    case 6:
        if (part == car1::kMirrorLeft || part == car1::kMirrorRight) {
            // Each mirror is offset 0.6 towards its own side of its mount.
            const float side = part == car1::kMirrorLeft ? -1.0f : 1.0f;
            Box(m, {side * 0.6f, 0, 0}, {0.7f, 0.5f, 0.4f}, k.main);
            return;
        }
        tyre(1.2f, 5);
        return;
    case 8:
        if (part == car8::kCanopy) {
            CanopyType8(m, k);
        } else if (part == car8::kArches) {
            ArchesType8(m, k);
        } else if (part == car8::kFlapClosed) {
            Box(m, {0, 0, 0}, {2.2f, 0.25f, 1.3f}, k.second);
        } else if (part == car8::kFlapOpen) {
            Box(m, {0, 0.9f, 0.6f}, {2.2f, 1.3f, 0.25f}, k.second);
        } else {
            tyre(1.3f, 5);
        }
        return;
    // Only the car9::kBody model's rear tyre is the wider 2.2; model is the model id passed in.
    case 9: tyre(model == car9::kBody && part == car9::kRearTyre ? 2.2f : 1.8f, 6); return;
    case 10:
        if (part == car10::kTank) {
            TubeZ(m, 0, 0, -4, 4, 1.8f, 1.8f, 8, k.chrome);
        } else if (part == car10::kMudflap) {
            Box(m, {0, 0, 0}, {1.5f, 1.8f, 0.15f}, k.dark);
        } else {
            tyre(part == car10::kRearTyre ? 2.2f : 1.5f, 6);
        }
        return;
    // Types 2, 5 and 11-14 have no part-specific shapes; all their parts get the 1.3 wheel.
    default: tyre(1.3f, 5); return;
    }
}

// ---- Display stands (model 1).
void BuildStand(MeshBuilder& m, int part) {
    // Paired by position with kStandBases, so this array needs at least as many entries as
    // kStandBases.
    constexpr Colour kBases[] = {{0.25f, 0.25f, 0.3f}, {0.2f, 0.25f, 0.45f}, {0.4f, 0.2f, 0.22f}, {0.2f, 0.38f, 0.26f}, {0.35f, 0.32f, 0.2f}};
    // A part listed in kStandBases becomes a disc base in the colour at the same position; other
    // parts go to the switch below.
    for (size_t i = 0; i < std::size(kStandBases); ++i) {
        if (kStandBases[i] != part) continue;
        const Ink top = AddInk(m, GlossMaterial(kBases[i])), side = AddInk(m, MattMaterial(Mix(kBases[i], {0, 0, 0}, 0.5f)));
        std::vector<V3> ring;
        // Sixteen points on a circle of radius 32 at y = -1.2; the top face uses them with outward
        // +y.
        for (int k = 0; k < 16; ++k) {
            const float a = 6.2831853f * float(k) / 16;
            ring.push_back({std::cos(a) * 32, -1.2f, std::sin(a) * 32});
        }
        m.Polygon(ring, {0, 1, 0}, top.material, top.argb);
        for (int k = 0; k < 16; ++k) {
            const V3 a = ring[size_t(k)], b = ring[size_t((k + 1) % 16)];
            // Each side quad hangs from a ring edge down to y = -5. Its outward direction adds the
            // edge's two end points in x and z, pointing away from the centre through the edge's
            // middle. Polygon puts the corners in order for that side.
            m.Polygon({a, b, {b.x, -5, b.z}, {a.x, -5, a.z}}, {a.x + b.x, 0, a.z + b.z}, side.material, side.argb);
        }
        // Returns so the switch below is not reached for a base.
        return;
    }
    switch (part) {
    case kStandRim: {
        const Ink glow = AddInk(m, GlowMaterial({0.4f, 0.8f, 1}));
        for (int k = 0; k < 16; ++k) {
            const float a = 6.2831853f * float(k) / 16, b = 6.2831853f * float(k + 1) / 16;
            // Sixteen bars on radius 32.3 at y = -1.1 sit just outside and above the disc base's
            // top edge.
            Bar(m, {std::cos(a) * 32.3f, -1.1f, std::sin(a) * 32.3f}, {std::cos(b) * 32.3f, -1.1f, std::sin(b) * 32.3f}, 0.35f, glow);
        }
        return;
    }
    // The name plate stands at z = 31, just inside the base's edge.
    case kStandPlate: Box(m, {0, -2.5f, 31}, {9, 1.6f, 1.2f}, AddInk(m, GlossMaterial(kChrome))); return;
    case kStandTrophy: {
        const Ink gold = AddInk(m, GlossMaterial({0.95f, 0.75f, 0.2f}, 50));
        Box(m, {0, 1, 0}, {1.6f, 1, 1.6f}, gold);
        TubeZ(m, 0, 5, -1.5f, 1.5f, 2.4f, 2.4f, 10, gold);
        Box(m, {0, 2.8f, 0}, {0.5f, 1.2f, 0.5f}, gold);
        return;
    }
    case kStandStar: {
        const Ink silver = AddInk(m, GlossMaterial(kChrome, 50));
        // Five spokes 72 degrees apart from (0, 4). Sine gives x and cosine gives y, so the first
        // spoke points straight up.
        for (int k = 0; k < 5; ++k) {
            const float a = 6.2831853f * float(k) / 5;
            Bar(m, {0, 4, 0}, {std::sin(a) * 3.5f, 4 + std::cos(a) * 3.5f, 0}, 0.6f, silver);
        }
        return;
    }
    case kStandFlag: {
        Bar(m, {0, 0, 0}, {0, 9, 0}, 0.25f, AddInk(m, GlossMaterial(kChrome)));
        // A 4 by 3 checker on the pole; (k + j) % 2 alternates white and black. Squares are 0.8
        // apart with half-size 0.4, so they touch, and each adds a material of its own.
        for (int k = 0; k < 4; ++k)
            for (int j = 0; j < 3; ++j)
                Box(m, {0.1f, 8 - 0.8f * float(j), 0.8f + 1.6f * float(k) / 2}, {0.08f, 0.4f, 0.4f},
                    AddInk(m, MattMaterial((k + j) % 2 ? kWhite : Colour{0.05f, 0.05f, 0.05f})));
        return;
    }
    default: break;
    }
}

// ---- Which part is what.
enum class Role : uint8_t { Body, Frame, Near, Extra, Attachment, Part, Low, Lamp };
// What CarModelPart needs to rebuild one part: role and body type always, then piece, mode,
// transition and frame for bodies and frames, and radius for table parts.
struct PartRole {
    Role role;
    // Defaults of zero let short initialisers such as {Role::Low, type} set only the fields a role
    // reads.
    int type, piece = 0, mode = 0, transition = 0, frame = 0;
    float radius = 0;
};

// Keys are 32-bit part ids. MaxIndexOf reads the top eight bits as the model id and the low 24 as
// the index.
std::map<uint32_t, PartRole> BuildRoles() {
    std::map<uint32_t, PartRole> roles;
    // Id 0 marks an empty table slot and is skipped. emplace keeps the first role given to an id,
    // so the order of the add calls below decides which role wins when tables share a part.
    const auto add = [&](uint32_t part, PartRole role) {
        if (part != 0) roles.emplace(part, role);
    };
    const auto sets = CarModelSets();
    // Sets for types 0-14; sets must hold at least 15 entries.
    for (int type = 0; type < 15; ++type) {
        const CCarModelSet& set = sets[size_t(type)];
        // Pieces 0-3 are the body, its pair, the second part and its pair, in the order BuildBody
        // and Poses number them.
        const CBodyTables* pieces[4] = {&set.body, &set.bodyPair, &set.second, &set.secondPair};
        for (int piece = 0; piece < 4; ++piece)
            for (int mode = 0; mode < 4; ++mode) add(pieces[piece]->plain[size_t(mode)], {Role::Body, type, piece, mode});
        for (int piece = 0; piece < 4; ++piece)
            for (int k = 0; k < kTransitionCount; ++k)
                for (int f = 0; f < kTransitionFrames; ++f)
                    add(pieces[piece]->frames[size_t(k)][size_t(f)], {Role::Frame, type, piece, 0, k, f});
        for (int mode = 0; mode < 4; ++mode) {
            add(set.nearDetail[size_t(mode)], {Role::Near, type, 0, mode});
            add(set.extraByMode[size_t(mode)], {Role::Extra, type, 0, mode});
        }
        for (const CCarPartTable& table : set.parts)
            for (const CCarPartRow& row : table.rows) add(row.part, {Role::Part, type, 0, 0, 0, 0, row.y + 0.9f});
        add(set.lowDetail, {Role::Low, type});
    }
    // Attachments are listed after all fifteen machines, so an id already given a role above keeps
    // it.
    for (const CCarPartRow& row : car0::kAttachments) add(row.part, {Role::Attachment, 0});
    for (const bool open : {false, true})
        for (const CCarPartRow& row : SkimmerFlaps(open)) add(row.part, {Role::Part, 8});
    add(CarPart(car8::kBody, car8::kCanopy), {Role::Part, 8});
    add(CarPart(car8::kBody, car8::kArches), {Role::Part, 8});
    // The brake lamp is part 0 of its own model and gets a lamp role of its own.
    add(CarPart(car10::kBrake, 0), {Role::Lamp, 10});
    return roles;
}

const std::map<uint32_t, PartRole>& Roles() {
    // Built once, on the first call; the initialisation of a function-local static is thread-safe.
    static const std::map<uint32_t, PartRole> roles = BuildRoles();
    return roles;
}

PartAsset BuildRolePart(int modelId, int index, const PartRole& r) {
    MeshBuilder m;
    switch (r.role) {
    // A body shows the pose of its own mode for its type and piece.
    case Role::Body: BuildBody(m, r.type, r.piece, Poses(r.type, r.piece)[size_t(r.mode)], false); break;
    case Role::Frame: {
        const auto poses = Poses(r.type, r.piece);
        // Frames start one step past the source pose and the last lands exactly on the target:
        // with four frames, t = 0.25, 0.5, 0.75 and 1.
        const float t = float(r.frame + 1) / float(kTransitionFrames);
        BuildBody(m, r.type, r.piece,
                  MixPose(poses[size_t(TransitionFrom(r.type, r.transition))], poses[size_t(TransitionTo(r.transition))], t), false);
        break;
    }
    case Role::Near: BuildNear(m, r.type, r.mode); break;
    case Role::Extra:
        // Extra-by-mode entries that belong to the attachment model are built from the part index
        // as attachments instead of as mode extras.
        if (modelId == car0::kAttach)
            BuildAttachment(m, index);
        else
            BuildExtra(m, r.type, r.mode);
        break;
    case Role::Attachment: BuildAttachment(m, index); break;
    case Role::Part: BuildPart(m, r.type, modelId, index, r.radius); break;
    case Role::Low: BuildLowDetail(m, r.type); break;
    case Role::Lamp: {
        const Ink lamp = AddInk(m, GlowMaterial(kTaillamp));
        // Two quads at x = ±7, y = 5, facing +z.
        for (const float side : {-1.0f, 1.0f}) m.FacingQuad(side * 7, 5, 1.8f, 0.9f, lamp.material, lamp.argb);
        break;
    }
    }
    // Materials alone do not count; a part whose builder added no faces becomes a spare.
    if (m.Empty()) return SparePart(modelId, index);
    // Frames are named FRAME and every other role CAR, followed by model and index.
    return MakeRacePart(modelId, PartName(r.role == Role::Frame ? "FRAME" : "CAR", modelId, index), m);
}

// Scans every role on each call and returns -1 when the model has no parts, so IsCarModel can test
// for >= 0.
int MaxIndexOf(int modelId) {
    int last = -1;
    for (const auto& [part, role] : Roles())
        if (int(part >> 24) == modelId) last = std::max(last, int(part & 0xFFFFFF));
    return last;
}

}  // namespace

bool IsCarModel(int modelId) { return modelId == kStandModel || MaxIndexOf(modelId) >= 0; }

// Outside the stand and car0::kBody, the count is the highest mapped index plus one; indices in
// the gaps become spare parts.
int CarModelPartCount(int modelId) {
    if (modelId == kStandModel) return 16;
    if (modelId == car0::kBody) return car0::kPartCount;
    return MaxIndexOf(modelId) + 1;
}

int CarModelDrawType(int modelId) {
    // Bodies are coloured by their materials and vertices, which the lit fixed-function draw
    // types show; the per-pixel technique of draw type 2 takes its colour from textures alone.
    if (modelId == kStandModel) return 6;
    // The brake lamp model gets draw type 14, and every other car model type 5.
    if (modelId == car10::kBrake) return 14;
    return 5;
}

PartAsset CarModelPart(int modelId, int index) {
    if (modelId == kStandModel) {
        // Stand parts from index 2 onward hold the team bodies, one per name in
        // kTeamBaseBodyNames; the indices around them are stand pieces or spares.
        constexpr int kFirstTeamBody = 2;
        if (index >= kFirstTeamBody && index < kFirstTeamBody + int(kTeamBaseBodyNames.size()))
            return TeamBodyPart(modelId, index, kTeamBaseBodyNames[size_t(index - kFirstTeamBody)]);
        MeshBuilder m;
        BuildStand(m, index);
        if (m.Empty()) return SparePart(modelId, index);
        return MakeRacePart(modelId, PartName("STAND", modelId, index), m);
    }
    // CarPart forms the map key from model and index; ids no table names become spares.
    const auto it = Roles().find(CarPart(modelId, index));
    if (it == Roles().end()) return SparePart(modelId, index);
    return BuildRolePart(modelId, index, it->second);
}

PartAsset SparePart(int modelId, int index) {
    MeshBuilder m;
    const Ink ink = AddInk(m, MattMaterial(kDark));
    // One quad 0.002 units across gives the part a face, so it is not empty yet takes up almost no
    // space.
    m.FacingQuad(0, 0, 0.001f, 0.001f, ink.material, ink.argb);
    return MakeRacePart(modelId, PartName("SPARE", modelId, index), m);
}

}  // namespace content
