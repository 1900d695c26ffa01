/* The conformance module calls all 23 host services through the contract
 * header alone, as any module written in C does, and records what it saw for
 * the test to hold against the window and its picture. */
#ifndef CRV415_CONFORMANCE_H
#define CRV415_CONFORMANCE_H

#include <crv415/usercode.h>

#ifdef __cplusplus
extern "C" {
#endif

/* Copies taken through the returned pointers at the time of the call. */
#define CONFORMANCE_POINTS 4
#define CONFORMANCE_KNOTS 16
#define CONFORMANCE_MESSAGE_LENGTH 5000

/* What every reading service returned in one call of UserInit or DrawNLI.
 * The bool results are kept as the bytes the services returned. */
typedef struct ConformanceSnapshot {
    const TPoint *points;
    int32_t pointCount;
    TPoint firstPoints[CONFORMANCE_POINTS];
    int32_t tCount;
    int32_t kCount;
    int32_t degree;
    int32_t tShell;
    uint8_t displayShells;
    uint8_t displayPolyline;
    uint8_t epContinuity;
    uint8_t dragging;
    int32_t draggedIndex;
    const int32_t *knots;
    int32_t knotCount;
    int32_t firstKnots[CONFORMANCE_KNOTS];
    /* Red, green and blue of entries 0 to 8. */
    uint8_t palette[9][3];
} ConformanceSnapshot;

/* Service calls beyond the readers, chosen by the test for the next call of
 * UserInit or DrawNLI; that call runs them once and clears the choice. */
enum ConformanceAction {
    /* With palette index arguments[0]: a dot at (300, 100), a segment from
     * (280, 150) to (320, 150), then SetPaletteColor(0x11, 0x22, 0x33) with
     * GetPaletteColor before and after into sentinel-filled bytes. */
    CONFORMANCE_PALETTE = 1 << 0,
    /* Red polylines of count 0 at y 100, count 1 at y 150, count -1 at y 250
     * and a null array of count 0; count 2 from (220, 200) to (700, 200). */
    CONFORMANCE_POLYLINE_COUNTS = 1 << 1,
    /* SetPointRadius(arguments[0]). */
    CONFORMANCE_POINT_RADIUS = 1 << 2,
    /* SetHitRadius(arguments[0]). */
    CONFORMANCE_HIT_RADIUS = 1 << 3,
    /* "value %d" with 4, then CONFORMANCE_MESSAGE_LENGTH letters a to z
     * repeated, then a null format. */
    CONFORMANCE_DEBUG_PRINT = 1 << 4,
    /* SetCaption(NULL). */
    CONFORMANCE_CAPTION_NULL = 1 << 5,
    /* SetDisplayPolyline(arguments[0] as a byte), then GetDisplayPolyline. */
    CONFORMANCE_DISPLAY_POLYLINE = 1 << 6,
    /* SetShellRange(arguments[0], arguments[1]), then GetTShell. */
    CONFORMANCE_SHELL_RANGE = 1 << 7,
    /* SetPointRadius(5), SetHitRadius(6), SetDisplayPolyline(0),
     * SetShellRange(2, 5), entry 6 to (0, 128, 0), entry 5 to (255, 0, 0). */
    CONFORMANCE_STATE_SETTERS = 1 << 8
};

/* The caption that UserInit sets from a buffer it then overwrites. */
#define CONFORMANCE_CAPTION "conformance"
/* What UserInit prints: the format and its argument. */
#define CONFORMANCE_INIT_FORMAT "conformance UserInit %d"
#define CONFORMANCE_INIT_ARGUMENT 23

typedef struct ConformanceRecord {
    const HostServiceTable *services;
    int userInitCalls;
    int drawCalls;
    ConformanceSnapshot atInit;
    /* Of the latest DrawNLI call. */
    ConformanceSnapshot atDraw;
    unsigned actions;
    int32_t arguments[2];
    uint8_t colourBefore[3];
    uint8_t colourAfter[3];
    uint8_t displayPolylineAfter;
    int32_t tShellAfter;
} ConformanceRecord;

/* The sentinels GetPaletteColor's outputs hold before each call. */
#define CONFORMANCE_SENTINEL_RED 0xA5
#define CONFORMANCE_SENTINEL_GREEN 0x5A
#define CONFORMANCE_SENTINEL_BLUE 0xC3

/* The record lives in the module, returned by ConformanceRecord *Conformance_Record(void). */
#define CONFORMANCE_RECORD_EXPORT "Conformance_Record"

#ifdef __cplusplus
}
#endif

#endif
