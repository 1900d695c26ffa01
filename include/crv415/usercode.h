/* SPDX-License-Identifier: MIT */
/*
 * CRV415 module contract.
 *
 * This one header is everything a curve module needs. A module is a shared
 * library named usercode.dll (Windows), usercode.so (Linux) or
 * usercode.dylib (macOS) that exports up to seven plain C functions:
 *
 *   UserInit      called once at start-up with the host's service table
 *   DrawNLI, DrawBB, DrawMidpoint, DrawPolynomial, DrawSpline, DrawBSpline
 *                 the selected one is called at the end of every repaint
 *
 * Any of them may be missing. Everything a module reads or draws goes through
 * the 23 services of HostServiceTable; the module gets no window or canvas.
 *
 * Threading: the host calls the module on its single GUI thread and waits for
 * every call to return. Services may be called from UserInit and from the
 * drawing routines, nowhere else (they are not thread-safe).
 *
 * Valid for C99 and C++. Include it, define the routines you have, build a
 * shared library, and put it beside the crv415 executable.
 */
#ifndef CRV415_USERCODE_H
#define CRV415_USERCODE_H

#include <stddef.h>
#include <stdint.h>

#if defined(_WIN32)
#define CRV415_CALL __cdecl
#define CRV415_EXPORT __declspec(dllexport)
#define CRV415_MODULE_FILE_NAME "usercode.dll"
#elif defined(__APPLE__)
#define CRV415_CALL
#define CRV415_EXPORT __attribute__((visibility("default")))
#define CRV415_MODULE_FILE_NAME "usercode.dylib"
#else
#define CRV415_CALL
#define CRV415_EXPORT __attribute__((visibility("default")))
#define CRV415_MODULE_FILE_NAME "usercode.so"
#endif

#ifdef __cplusplus
#define CRV415_MODULE_API extern "C" CRV415_EXPORT
extern "C" {
#else
#define CRV415_MODULE_API CRV415_EXPORT
#endif

/* One control point in client pixels of the main window: origin top-left,
 * X to the right, Y downwards. The control column on the left is part of the
 * client area, so visible points have X >= 200. */
typedef struct TPoint {
    int32_t X;
    int32_t Y;
} TPoint;

/* Results and parameters of "bool" services are one byte: 1 true, 0 false.
 * As a parameter any non-zero low byte means true. */
typedef uint8_t Crv415Bool;

/* Index into the host's nine-entry palette. Valid 0..8; any other value is
 * ignored as each service describes. Default entries: 0 black, 1 blue,
 * 2 red, 3 red, 4 black (the host's control polygon), 5 black (the host's
 * control points), 6 the window background, 7 black, 8 black. Entries 0-3,
 * 7 and 8 are free for the module's own drawing. */
typedef int8_t Crv415PaletteIndex;

/* The service types, one per slot. (The formatter would take the calling-convention macro
 * for a function's name.) */
/* clang-format off */
typedef const TPoint *(CRV415_CALL *Crv415GetPointsFn)(void);
typedef int32_t (CRV415_CALL *Crv415GetIntFn)(void);
typedef void (CRV415_CALL *Crv415SetIntFn)(int32_t value);
typedef Crv415Bool (CRV415_CALL *Crv415GetBoolFn)(void);
typedef void (CRV415_CALL *Crv415SetBoolFn)(Crv415Bool state);
typedef void (CRV415_CALL *Crv415DrawPolylineFn)(const TPoint *points, int32_t count,
                                                 Crv415PaletteIndex index);
typedef void (CRV415_CALL *Crv415DrawDotFn)(int32_t x, int32_t y, Crv415PaletteIndex index);
typedef void (CRV415_CALL *Crv415SetCaptionFn)(const char *text);
typedef void (CRV415_CALL *Crv415DebugPrintFn)(const char *format, ...);
typedef const int32_t *(CRV415_CALL *Crv415GetKnotsFn)(void);
typedef void (CRV415_CALL *Crv415SetShellRangeFn)(int32_t low, int32_t high);
typedef void (CRV415_CALL *Crv415SetPaletteColorFn)(uint8_t red, uint8_t green, uint8_t blue,
                                                    Crv415PaletteIndex index);
typedef void (CRV415_CALL *Crv415GetPaletteColorFn)(uint8_t *red, uint8_t *green, uint8_t *blue,
                                                    Crv415PaletteIndex index);
/* clang-format on */

/*
 * The host service table: 23 entry points in a fixed slot order. The order is
 * the contract; it never changes and nothing is ever added to it. The table's
 * address and contents stay the same for the whole run, so a module may keep
 * the pointer that UserInit receives. No service reports an error.
 */
typedef struct HostServiceTable {
    /* 0: first control point, in the host's own list (not a copy), oldest
     * first. Valid until the list next changes, which never happens during one
     * call of a drawing routine. May be NULL when there are no points. */
    Crv415GetPointsFn GetPoints;
    /* 1: number of control points, 0..65. */
    Crv415GetIntFn GetPointCount;
    /* 2: radius of the host's control-point discs; stored unchecked, used by
     * the next repaint: 0 draws no disc, a negative radius draws like its
     * magnitude. Default 3. */
    Crv415SetIntFn SetPointRadius;
    /* 3: pick radius of the mouse hit test; stored unchecked, its sign does not
     * matter. Default 3. */
    Crv415SetIntFn SetHitRadius;
    /* 4: "T values" slider, 1..100. */
    Crv415GetIntFn GetTCount;
    /* 5: "Approximation Levels" slider, 1..10. */
    Crv415GetIntFn GetKCount;
    /* 6: "Degree" slider, 1..10. */
    Crv415GetIntFn GetDegree;
    /* 7: "Display Shells" check box. */
    Crv415GetBoolFn GetDisplayShells;
    /* 8: "Displayed shell" slider, the raw position 0..its maximum (100 at
     * start; T values - 1 below 20 T values, else T values). */
    Crv415GetIntFn GetTShell;
    /* 9: open polyline through the first count points of the caller's array in
     * palette colour index (black for an invalid index). count < 2 draws
     * nothing. The caller passes at least count points. Draws only during a
     * repaint; from UserInit it draws nothing. */
    Crv415DrawPolylineFn DrawPolyline;
    /* 10: filled dot of radius 2 around (x, y): the pixels x-2..x+1, y-2..y+1,
     * in palette colour index (black for an invalid index). Only during a
     * repaint, like DrawPolyline. */
    Crv415DrawDotFn DrawDot;
    /* 11: the main window's caption becomes a copy of text, cut at 1023
     * bytes; NULL gives an empty caption. The host keeps no pointer to text. */
    Crv415SetCaptionFn SetCaption;
    /* 12: 1 while the user drags a control point, else 0. */
    Crv415GetBoolFn IsDragging;
    /* 13: index of the dragged point, -1 when none is dragged. */
    Crv415GetIntFn GetDraggedIndex;
    /* 14: ticks or clears "Display Polyline". A change repaints the window
     * once more; writing the current state does nothing. */
    Crv415SetBoolFn SetDisplayPolyline;
    /* 15: "Display Polyline" check box. */
    Crv415GetBoolFn GetDisplayPolyline;
    /* 16: printf-style message to the Debug Output window at level 1.
     * Formatted into 1024 bytes: longer output is cut at 1023 characters.
     * Messages printed from UserInit are kept and shown once the window
     * exists. A NULL format prints nothing. */
    Crv415DebugPrintFn DebugPrint;
    /* 17: first knot of the host's knot sequence (non-decreasing). The
     * sequence is first lengthened to at least points + degree + 1 values, so
     * the pointer is never NULL. Valid until the knots next change, which never
     * happens during one call of a drawing routine: fetch it again each call. */
    Crv415GetKnotsFn GetKnots;
    /* 18: number of knots, after the same lengthening; at least
     * points + degree + 1, possibly more. */
    Crv415GetIntFn GetKnotCount;
    /* 19: "Endpoint Continuity" check box. */
    Crv415GetBoolFn GetEPContinuity;
    /* 20: relabels the displayed-shell slider's range as low..high (either
     * order) and updates its value label; does not repaint. */
    Crv415SetShellRangeFn SetShellRange;
    /* 21: stores the colour red, green, blue in palette entry index; entry 6
     * also becomes the window background. An index outside 0..8 changes
     * nothing. Other entries show from the next drawing call on. */
    Crv415SetPaletteColorFn SetPaletteColor;
    /* 22: writes the red, green and blue bytes of palette entry index through
     * the three pointers. An index outside 0..8 writes nothing. */
    Crv415GetPaletteColorFn GetPaletteColor;
} HostServiceTable;

/* Slot numbers, for modules that index the table as an array. */
enum Crv415Slot {
    CRV415_SLOT_GET_POINTS = 0,
    CRV415_SLOT_GET_POINT_COUNT = 1,
    CRV415_SLOT_SET_POINT_RADIUS = 2,
    CRV415_SLOT_SET_HIT_RADIUS = 3,
    CRV415_SLOT_GET_T_COUNT = 4,
    CRV415_SLOT_GET_K_COUNT = 5,
    CRV415_SLOT_GET_DEGREE = 6,
    CRV415_SLOT_GET_DISPLAY_SHELLS = 7,
    CRV415_SLOT_GET_T_SHELL = 8,
    CRV415_SLOT_DRAW_POLYLINE = 9,
    CRV415_SLOT_DRAW_DOT = 10,
    CRV415_SLOT_SET_CAPTION = 11,
    CRV415_SLOT_IS_DRAGGING = 12,
    CRV415_SLOT_GET_DRAGGED_INDEX = 13,
    CRV415_SLOT_SET_DISPLAY_POLYLINE = 14,
    CRV415_SLOT_GET_DISPLAY_POLYLINE = 15,
    CRV415_SLOT_DEBUG_PRINT = 16,
    CRV415_SLOT_GET_KNOTS = 17,
    CRV415_SLOT_GET_KNOT_COUNT = 18,
    CRV415_SLOT_GET_EP_CONTINUITY = 19,
    CRV415_SLOT_SET_SHELL_RANGE = 20,
    CRV415_SLOT_SET_PALETTE_COLOR = 21,
    CRV415_SLOT_GET_PALETTE_COLOR = 22,
    CRV415_SLOT_COUNT = 23
};

/* Compile-time checks (C99 has no static_assert): the table is exactly 23
 * pointers without padding, and every member sits at its slot. */
#define CRV415_CHECK(name, condition) typedef char crv415_check_##name[(condition) ? 1 : -1]
#define CRV415_CHECK_SLOT(member, slot)                                                            \
    CRV415_CHECK(member, offsetof(HostServiceTable, member) == (slot) * sizeof(void (*)(void)))
CRV415_CHECK(table_size, sizeof(HostServiceTable) == CRV415_SLOT_COUNT * sizeof(void (*)(void)));
CRV415_CHECK(bool_size, sizeof(Crv415Bool) == 1);
CRV415_CHECK(point_size, sizeof(TPoint) == 8);
CRV415_CHECK_SLOT(GetPoints, CRV415_SLOT_GET_POINTS);
CRV415_CHECK_SLOT(GetPointCount, CRV415_SLOT_GET_POINT_COUNT);
CRV415_CHECK_SLOT(SetPointRadius, CRV415_SLOT_SET_POINT_RADIUS);
CRV415_CHECK_SLOT(SetHitRadius, CRV415_SLOT_SET_HIT_RADIUS);
CRV415_CHECK_SLOT(GetTCount, CRV415_SLOT_GET_T_COUNT);
CRV415_CHECK_SLOT(GetKCount, CRV415_SLOT_GET_K_COUNT);
CRV415_CHECK_SLOT(GetDegree, CRV415_SLOT_GET_DEGREE);
CRV415_CHECK_SLOT(GetDisplayShells, CRV415_SLOT_GET_DISPLAY_SHELLS);
CRV415_CHECK_SLOT(GetTShell, CRV415_SLOT_GET_T_SHELL);
CRV415_CHECK_SLOT(DrawPolyline, CRV415_SLOT_DRAW_POLYLINE);
CRV415_CHECK_SLOT(DrawDot, CRV415_SLOT_DRAW_DOT);
CRV415_CHECK_SLOT(SetCaption, CRV415_SLOT_SET_CAPTION);
CRV415_CHECK_SLOT(IsDragging, CRV415_SLOT_IS_DRAGGING);
CRV415_CHECK_SLOT(GetDraggedIndex, CRV415_SLOT_GET_DRAGGED_INDEX);
CRV415_CHECK_SLOT(SetDisplayPolyline, CRV415_SLOT_SET_DISPLAY_POLYLINE);
CRV415_CHECK_SLOT(GetDisplayPolyline, CRV415_SLOT_GET_DISPLAY_POLYLINE);
CRV415_CHECK_SLOT(DebugPrint, CRV415_SLOT_DEBUG_PRINT);
CRV415_CHECK_SLOT(GetKnots, CRV415_SLOT_GET_KNOTS);
CRV415_CHECK_SLOT(GetKnotCount, CRV415_SLOT_GET_KNOT_COUNT);
CRV415_CHECK_SLOT(GetEPContinuity, CRV415_SLOT_GET_EP_CONTINUITY);
CRV415_CHECK_SLOT(SetShellRange, CRV415_SLOT_SET_SHELL_RANGE);
CRV415_CHECK_SLOT(SetPaletteColor, CRV415_SLOT_SET_PALETTE_COLOR);
CRV415_CHECK_SLOT(GetPaletteColor, CRV415_SLOT_GET_PALETTE_COLOR);
#undef CRV415_CHECK_SLOT
#undef CRV415_CHECK

/* The module's entry points. */
/* clang-format off */
typedef void (CRV415_CALL *UserInitRoutine)(const HostServiceTable *services);
typedef void (CRV415_CALL *DrawRoutine)(void);
/* clang-format on */

/* The export names, looked up exactly as written (letter case included). */
#define CRV415_EXPORT_USER_INIT "UserInit"
#define CRV415_EXPORT_DRAW_NLI "DrawNLI"
#define CRV415_EXPORT_DRAW_BB "DrawBB"
#define CRV415_EXPORT_DRAW_MIDPOINT "DrawMidpoint"
#define CRV415_EXPORT_DRAW_POLYNOMIAL "DrawPolynomial"
#define CRV415_EXPORT_DRAW_SPLINE "DrawSpline"
#define CRV415_EXPORT_DRAW_BSPLINE "DrawBSpline"

#ifndef CRV415_HOST
/* Module side: these declarations export whichever of the routines the module
 * defines, undecorated and visible even under -fvisibility=hidden. Define the
 * ones you have with exactly these signatures. */
CRV415_MODULE_API void CRV415_CALL UserInit(const HostServiceTable *services);
/* What the reference module draws for each routine, and so what a comparison
 * measures against, is defined in docs/module-guide.md, "What each routine
 * should draw". All sample T = max(T values, 2) points at t_k = k / (T - 1). */
/* Bezier curve by de Casteljau, t in [0, 1]; shells: its construction. */
CRV415_MODULE_API void CRV415_CALL DrawNLI(void);
/* The same Bezier curve in Bernstein form; no shells. */
CRV415_MODULE_API void CRV415_CALL DrawBB(void);
/* The control polygon after "Approximation Levels" rounds of halving at 1/2. */
CRV415_MODULE_API void CRV415_CALL DrawMidpoint(void);
/* Interpolating polynomial through point i at u = i, u in [0, n - 1]. */
CRV415_MODULE_API void CRV415_CALL DrawPolynomial(void);
/* Natural cubic spline through point i at u = i, u in [0, n - 1]. */
CRV415_MODULE_API void CRV415_CALL DrawSpline(void);
/* B-spline of "Degree" over the knots (clamped uniform with "Endpoint
 * Continuity") on [knots[degree], knots[n]]; shells: de Boor's construction. */
CRV415_MODULE_API void CRV415_CALL DrawBSpline(void);
#endif

#ifdef __cplusplus
}
#endif

#endif
