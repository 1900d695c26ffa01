/* A module in plain C99 that hands the host the most extreme arguments its
 * service types allow. UserInit ends with a 100 000-character caption and the
 * shell range (INT32_MAX, INT32_MIN); every drawing routine ends with a null
 * caption and the range (INT32_MIN, INT32_MAX) for even algorithm numbers, the
 * reversed pair for odd ones. */
#include "hostile.h"

#include "fixturestate.h"

#include <stddef.h>

static const HostileRecord initialRecord = {0, {0, 0, 0, 0, 0, 0}, 3, 3, 0, 0, 0, 0, 0, 0};
/* Shared with the test, which reaches the record through its own handle on this module. */
#define record (*Hostile_Record())
static const HostServiceTable *host = NULL;
static char caption[HOSTILE_CAPTION_LENGTH + 1];
static char message[HOSTILE_MESSAGE_LENGTH + 1];
/* Keeps the reads of the host's lists from being optimised away. */
static volatile int64_t sink;

CRV415_MODULE_API HostileRecord *Hostile_Record(void);
HostileRecord *Hostile_Record(void) {
    return (HostileRecord *)FixtureState("hostile", sizeof initialRecord, &initialRecord);
}

static void FillText(char *text, size_t length) {
    size_t i;
    for (i = 0; i < length; ++i) {
        text[i] = (char)('a' + i % 26);
    }
    text[length] = '\0';
}

static void CheckBool(Crv415Bool value) {
    if (value > 1) {
        record.wideBools++;
    }
}

/* Every entry, then every low byte as an index: the valid ones come first, so
 * an invalid index that reached an entry would overwrite it. */
static void HammerPalette(void) {
    int i;
    for (i = 0; i < 256; ++i) {
        const Crv415PaletteIndex index = (Crv415PaletteIndex)(uint8_t)i;
        if (i < 9) {
            host->SetPaletteColor((uint8_t)HOSTILE_RED(i), (uint8_t)HOSTILE_GREEN(i),
                                  (uint8_t)HOSTILE_BLUE(i), index);
        } else {
            host->SetPaletteColor(HOSTILE_INVALID_RED, HOSTILE_INVALID_GREEN, HOSTILE_INVALID_BLUE,
                                  index);
        }
    }
    for (i = 0; i < 256; ++i) {
        uint8_t rgb[3] = {HOSTILE_SENTINEL, HOSTILE_SENTINEL, HOSTILE_SENTINEL};
        host->GetPaletteColor(&rgb[0], &rgb[1], &rgb[2], (Crv415PaletteIndex)(uint8_t)i);
        if (i >= 9) {
            if (rgb[0] != HOSTILE_SENTINEL || rgb[1] != HOSTILE_SENTINEL ||
                rgb[2] != HOSTILE_SENTINEL) {
                record.invalidReadsWritten++;
            }
        } else if (rgb[0] != HOSTILE_RED(i) || rgb[1] != HOSTILE_GREEN(i) ||
                   rgb[2] != HOSTILE_BLUE(i)) {
            record.validReadsWrong++;
        }
    }
}

static void HammerRadii(void) {
    host->SetPointRadius(INT32_MIN);
    host->SetPointRadius(INT32_MAX);
    host->SetPointRadius(record.finalPointRadius);
    host->SetHitRadius(INT32_MAX);
    host->SetHitRadius(INT32_MIN);
    host->SetHitRadius(record.finalHitRadius);
}

static void HammerDebugPrint(void) {
    host->DebugPrint(HOSTILE_CONVERSIONS, HOSTILE_CONVERSION_ARGUMENTS);
    host->DebugPrint("%s", message);
    host->DebugPrint("%0*d", HOSTILE_PADDED_WIDTH, 7);
    host->DebugPrint(NULL);
}

/* Reads every point, knot and parameter the host offers. */
static void ReadEverything(void) {
    const int32_t count = host->GetPointCount();
    const TPoint *points = host->GetPoints();
    const int32_t dragged = host->GetDraggedIndex();
    const int32_t knotCount = host->GetKnotCount();
    const int32_t *knots = host->GetKnots();
    int64_t total = 0;
    int32_t i;
    if (count > 0 && points == NULL) {
        record.missingPoints++;
    }
    for (i = 0; points != NULL && i < count; ++i) {
        total += points[i].X + (int64_t)points[i].Y;
    }
    if (points != NULL && dragged >= 0 && dragged < count) {
        total += points[dragged].X;
    }
    if (knotCount < count + host->GetDegree() + 1) {
        record.shortKnots++;
    }
    for (i = 0; i + 1 < knotCount; ++i) {
        if (knots[i + 1] < knots[i]) {
            record.decreasingKnots++;
        }
    }
    total += host->GetTCount() + host->GetKCount() + host->GetTShell();
    CheckBool(host->GetDisplayShells());
    CheckBool(host->GetEPContinuity());
    CheckBool(host->IsDragging());
    CheckBool(host->GetDisplayPolyline());
    sink = total;
}

/* Writes of the polyline switch that must change nothing: any non-zero byte
 * means ticked, so 255 on a ticked box is no change. A change would repaint
 * again and again. */
static void HammerPolylineSwitch(void) {
    if (host->GetDisplayPolyline()) {
        host->SetDisplayPolyline(255);
        host->SetDisplayPolyline(1);
    } else {
        host->SetDisplayPolyline(0);
    }
}

static void HammerDrawing(void) {
    /* The visible parts are the row and the column; each other segment lies
     * wholly beyond the 32-bit edges of the window. */
    static const TPoint cycle[6] = {
        {INT32_MIN, HOSTILE_LINE_ROW},    {INT32_MAX, HOSTILE_LINE_ROW},    {INT32_MAX, INT32_MAX},
        {HOSTILE_LINE_COLUMN, INT32_MAX}, {HOSTILE_LINE_COLUMN, INT32_MIN}, {INT32_MIN, INT32_MIN},
    };
    static const TPoint corners[8] = {
        {INT32_MIN, INT32_MIN}, {INT32_MAX, INT32_MAX}, {INT32_MIN, INT32_MAX},
        {INT32_MAX, INT32_MIN}, {INT32_MIN, 300},       {INT32_MAX, 300},
        {300, INT32_MIN},       {300, INT32_MAX},
    };
    static const TPoint segment[2] = {{HOSTILE_SEGMENT_LEFT, HOSTILE_SEGMENT_ROW},
                                      {HOSTILE_SEGMENT_RIGHT, HOSTILE_SEGMENT_ROW}};
    TPoint polyline[HOSTILE_POLYLINE_POINTS];
    int i;
    for (i = 0; i < HOSTILE_POLYLINE_POINTS; ++i) {
        polyline[i] = cycle[i % 6];
    }
    host->DrawPolyline(polyline, 0, HOSTILE_LINE_ENTRY);
    host->DrawPolyline(NULL, 0, HOSTILE_LINE_ENTRY);
    host->DrawPolyline(corners, 1, HOSTILE_LINE_ENTRY);
    host->DrawPolyline(corners, -1, HOSTILE_LINE_ENTRY);
    host->DrawPolyline(corners, INT32_MIN, HOSTILE_LINE_ENTRY);
    host->DrawPolyline(corners, 8, 0);
    host->DrawPolyline(polyline, HOSTILE_POLYLINE_POINTS, HOSTILE_LINE_ENTRY);
    for (i = 0; i < 256; ++i) {
        host->DrawDot(corners[i % 8].X, corners[i % 8].Y, (Crv415PaletteIndex)(uint8_t)i);
    }
    host->DrawDot(HOSTILE_DOT_X, HOSTILE_DOT_Y1, 9);
    host->DrawDot(HOSTILE_DOT_X, HOSTILE_DOT_Y2, -1);
    host->DrawPolyline(segment, 2, INT8_MIN);
}

static void Hammer(void) {
    HammerPalette();
    HammerRadii();
    HammerDebugPrint();
    ReadEverything();
    HammerPolylineSwitch();
}

void UserInit(const HostServiceTable *services) {
    host = services;
    record.userInitCalls++;
    FillText(caption, HOSTILE_CAPTION_LENGTH);
    FillText(message, HOSTILE_MESSAGE_LENGTH);
    Hammer();
    /* Drawing outside a repaint must land nowhere. */
    HammerDrawing();
    host->SetShellRange(INT32_MIN, INT32_MAX);
    host->SetShellRange(INT32_MAX, INT32_MIN);
    host->SetCaption(NULL);
    host->SetCaption("");
    host->SetCaption(caption);
}

static void Draw(int routine) {
    if (host == NULL) {
        return;
    }
    record.drawCalls[routine]++;
    Hammer();
    HammerDrawing();
    host->SetCaption("");
    host->SetCaption(caption);
    host->SetCaption(NULL);
    if (routine % 2 == 0) {
        host->SetShellRange(INT32_MAX, INT32_MIN);
        host->SetShellRange(INT32_MIN, INT32_MAX);
    } else {
        host->SetShellRange(INT32_MIN, INT32_MAX);
        host->SetShellRange(INT32_MAX, INT32_MIN);
    }
}

void DrawNLI(void) {
    Draw(0);
}
void DrawBB(void) {
    Draw(1);
}
void DrawMidpoint(void) {
    Draw(2);
}
void DrawPolynomial(void) {
    Draw(3);
}
void DrawSpline(void) {
    Draw(4);
}
void DrawBSpline(void) {
    Draw(5);
}
