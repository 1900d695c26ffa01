/* The hostile module calls every host service with the most extreme arguments
 * the contract's types allow, from UserInit and from each drawing routine, and
 * records what the reading services handed back. The test reads the same
 * constants to know what the window must show afterwards. */
#ifndef CRV415_HOSTILE_H
#define CRV415_HOSTILE_H

#include <crv415/usercode.h>

#include <float.h>
#include <limits.h>

#ifdef __cplusplus
extern "C" {
#endif

/* Lengths of the caption set last by UserInit and of the %s message. */
#define HOSTILE_CAPTION_LENGTH 100000
#define HOSTILE_MESSAGE_LENGTH (1 << 20)
/* Width of a zero-padded %d, far beyond the host's 1023 characters. */
#define HOSTILE_PADDED_WIDTH 100000

/* Every ordinary conversion in one message, with extreme arguments; the test
 * formats the same to know the text. The pointer is a fixed value: the module
 * may run in a process of its own, where its addresses are not the test's. */
#define HOSTILE_CONVERSIONS "%d %i %u %x %X %o %c %s %f %e %g %p %%"
#define HOSTILE_CONVERSION_ARGUMENTS                                                               \
    INT_MIN, INT_MAX, UINT_MAX, 0xDEADBEEFu, 0xCAFEu, 0777u, 'Z', "text", -DBL_MAX, DBL_MIN,       \
        1e300, (void *)0x5eedf00dUL

/* The nine entries UserInit and every routine store; an index outside 0..8
 * is written with HOSTILE_INVALID_* instead, which must land nowhere. */
#define HOSTILE_RED(entry) (16 + 24 * (entry))
#define HOSTILE_GREEN(entry) (255 - 24 * (entry))
#define HOSTILE_BLUE(entry) (100 + (entry))
#define HOSTILE_INVALID_RED 1
#define HOSTILE_INVALID_GREEN 2
#define HOSTILE_INVALID_BLUE 3
/* GetPaletteColor outputs start as these, so a write to them shows. */
#define HOSTILE_SENTINEL 0xA5

/* What the drawing routines leave visible, everything else being far outside
 * the window: a polyline of 65 points in entry HOSTILE_LINE_ENTRY whose only
 * visible parts are the full row HOSTILE_LINE_ROW and the full column
 * HOSTILE_LINE_COLUMN; dots of invalid index at HOSTILE_DOT_X and the two
 * HOSTILE_DOT_Y; a segment of invalid index along HOSTILE_SEGMENT_ROW from
 * HOSTILE_SEGMENT_LEFT to HOSTILE_SEGMENT_RIGHT. */
#define HOSTILE_LINE_ENTRY 7
#define HOSTILE_LINE_ROW 150
#define HOSTILE_LINE_COLUMN 450
#define HOSTILE_POLYLINE_POINTS 65
#define HOSTILE_DOT_X 600
#define HOSTILE_DOT_Y1 400
#define HOSTILE_DOT_Y2 420
#define HOSTILE_SEGMENT_ROW 480
#define HOSTILE_SEGMENT_LEFT 500
#define HOSTILE_SEGMENT_RIGHT 700

typedef struct HostileRecord {
    int userInitCalls;
    /* Calls of DrawNLI .. DrawBSpline, by algorithm number. */
    int drawCalls[6];
    /* Each call tries both 32-bit extremes on both radii, then leaves these
     * behind; the test chooses them before the window loads the module. */
    int32_t finalPointRadius;
    int32_t finalHitRadius;
    /* GetPaletteColor calls with an invalid index that wrote an output. */
    int invalidReadsWritten;
    /* GetPaletteColor calls with a valid index that did not return the bytes
     * just stored. */
    int validReadsWrong;
    /* GetPoints was null while GetPointCount was positive. */
    int missingPoints;
    /* Pairs of neighbouring knots that decreased, and GetKnotCount results
     * below the point count plus the degree plus one. */
    int decreasingKnots;
    int shortKnots;
    /* GetDisplayPolyline results other than 0 and 1. */
    int wideBools;
} HostileRecord;

/* The record lives in the module, returned by HostileRecord *Hostile_Record(void). */
#define HOSTILE_RECORD_EXPORT "Hostile_Record"

#ifdef __cplusplus
}
#endif

#endif
