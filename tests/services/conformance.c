/* A module in plain C99 that exports UserInit and DrawNLI and calls every host
 * service, with ordinary and edge arguments, through the contract header. */
#include "conformance.h"

#include "fixturestate.h"

#include <string.h>

/* A static object without an initialiser is all zero, so this is a record with no calls counted
   and no actions chosen. */
static const ConformanceRecord initialRecord;
/* Shared with the test, which reaches the record through its own handle on this module. */
#define record (*Conformance_Record())

CRV415_MODULE_API ConformanceRecord *Conformance_Record(void);
ConformanceRecord *Conformance_Record(void) {
    return (ConformanceRecord *)FixtureState("conformance", sizeof initialRecord, &initialRecord);
}

/* Filling the bytes first makes an ignored index visible: if the service writes nothing, the
   caller finds 0xA5, 0x5A, 0xC3 instead of whatever the array held. */
static void ReadPaletteEntry(const HostServiceTable *s, Crv415PaletteIndex index, uint8_t rgb[3]) {
    rgb[0] = CONFORMANCE_SENTINEL_RED;
    rgb[1] = CONFORMANCE_SENTINEL_GREEN;
    rgb[2] = CONFORMANCE_SENTINEL_BLUE;
    s->GetPaletteColor(&rgb[0], &rgb[1], &rgb[2], index);
}

static void TakeSnapshot(const HostServiceTable *s, ConformanceSnapshot *shot) {
    int32_t i;
    /* Slots past the counts stay zero, so nothing from an earlier snapshot survives in them. */
    memset(shot, 0, sizeof *shot);
    shot->points = s->GetPoints();
    shot->pointCount = s->GetPointCount();
    /* The null test comes before any element is read, since an empty list is served as a null
       pointer. Three points fill slots 0 to 2; a fifth point is counted but not copied. */
    for (i = 0; shot->points && i < shot->pointCount && i < CONFORMANCE_POINTS; ++i) {
        shot->firstPoints[i] = shot->points[i];
    }
    shot->tCount = s->GetTCount();
    shot->kCount = s->GetKCount();
    shot->degree = s->GetDegree();
    shot->tShell = s->GetTShell();
    shot->displayShells = s->GetDisplayShells();
    shot->displayPolyline = s->GetDisplayPolyline();
    shot->epContinuity = s->GetEPContinuity();
    shot->dragging = s->IsDragging();
    shot->draggedIndex = s->GetDraggedIndex();
    /* The knots are asked for before their count because the host lengthens its list on request;
       the count then belongs to the list just returned. */
    shot->knots = s->GetKnots();
    shot->knotCount = s->GetKnotCount();
    for (i = 0; i < shot->knotCount && i < CONFORMANCE_KNOTS; ++i) {
        shot->firstKnots[i] = shot->knots[i];
    }
    for (i = 0; i < 9; ++i) {
        ReadPaletteEntry(s, (Crv415PaletteIndex)i, shot->palette[i]);
    }
}

static void DrawInPalette(const HostServiceTable *s, Crv415PaletteIndex index) {
    const TPoint segment[2] = {{280, 150}, {320, 150}};
    /* The dot and the segment come before SetPaletteColor so that they show the entry's old
       colour. */
    s->DrawDot(300, 100, index);
    s->DrawPolyline(segment, 2, index);
    ReadPaletteEntry(s, index, record.colourBefore);
    s->SetPaletteColor(0x11, 0x22, 0x33, index);
    ReadPaletteEntry(s, index, record.colourAfter);
}

static void DrawPolylineCounts(const HostServiceTable *s) {
    /* Each array has its own y, so a line drawn by mistake can be told from the others in the
       picture. */
    const TPoint none[2] = {{300, 100}, {400, 100}};
    const TPoint one[2] = {{300, 150}, {400, 150}};
    const TPoint negative[2] = {{300, 250}, {400, 250}};
    const TPoint two[2] = {{220, 200}, {700, 200}};
    const Crv415PaletteIndex red = 2;
    s->DrawPolyline(none, 0, red);
    s->DrawPolyline(one, 1, red);
    s->DrawPolyline(negative, -1, red);
    s->DrawPolyline(NULL, 0, red);
    s->DrawPolyline(two, 2, red);
}

static void PrintMessages(const HostServiceTable *s) {
    static char text[CONFORMANCE_MESSAGE_LENGTH + 1];
    int i;
    for (i = 0; i < CONFORMANCE_MESSAGE_LENGTH; ++i) {
        text[i] = (char)('a' + i % 26);
    }
    text[CONFORMANCE_MESSAGE_LENGTH] = '\0';
    s->DebugPrint("value %d", 4);
    s->DebugPrint("%s", text);
    s->DebugPrint(NULL);
}

static void SetState(const HostServiceTable *s) {
    s->SetPointRadius(5);
    s->SetHitRadius(6);
    s->SetDisplayPolyline(0);
    s->SetShellRange(2, 5);
    s->SetPaletteColor(0, 128, 0, 6);
    s->SetPaletteColor(255, 0, 0, 5);
}

static void RunActions(const HostServiceTable *s) {
    /* The choice is copied and cleared before any service runs, so a repaint that a service brings
       about finds nothing left and does not run the same calls again. */
    const unsigned actions = record.actions;
    record.actions = 0;
    if (actions & CONFORMANCE_PALETTE) {
        DrawInPalette(s, (Crv415PaletteIndex)record.arguments[0]);
    }
    if (actions & CONFORMANCE_POLYLINE_COUNTS) {
        DrawPolylineCounts(s);
    }
    if (actions & CONFORMANCE_POINT_RADIUS) {
        s->SetPointRadius(record.arguments[0]);
    }
    if (actions & CONFORMANCE_HIT_RADIUS) {
        s->SetHitRadius(record.arguments[0]);
    }
    if (actions & CONFORMANCE_DEBUG_PRINT) {
        PrintMessages(s);
    }
    if (actions & CONFORMANCE_CAPTION_NULL) {
        s->SetCaption(NULL);
    }
    if (actions & CONFORMANCE_DISPLAY_POLYLINE) {
        s->SetDisplayPolyline((Crv415Bool)record.arguments[0]);
        record.displayPolylineAfter = s->GetDisplayPolyline();
    }
    if (actions & CONFORMANCE_SHELL_RANGE) {
        s->SetShellRange(record.arguments[0], record.arguments[1]);
        record.tShellAfter = s->GetTShell();
    }
    if (actions & CONFORMANCE_STATE_SETTERS) {
        SetState(s);
    }
}

/* Outside a repaint the drawing services must draw nothing and return. The
 * caption must be a copy, since its buffer is overwritten at once; the buffer
 * is static so that the compiler keeps the overwrite. */
void UserInit(const HostServiceTable *services) {
    /* The size counts the NUL, 11 letters and 1 byte, so the memcpy below brings a terminated
       string. */
    static char caption[sizeof CONFORMANCE_CAPTION];
    const TPoint segment[2] = {{300, 100}, {400, 100}};
    record.userInitCalls++;
    record.services = services;
    /* Taken first, before the caption and the chosen actions can change what the readers return. */
    TakeSnapshot(services, &record.atInit);
    services->DrawDot(300, 100, 2);
    services->DrawPolyline(segment, 2, 2);
    memcpy(caption, CONFORMANCE_CAPTION, sizeof caption);
    services->SetCaption(caption);
    /* One byte short of the buffer, so the NUL stays and a host that had kept the pointer would
       show eleven times the letter y. */
    memset(caption, 'y', sizeof caption - 1);
    services->DebugPrint(CONFORMANCE_INIT_FORMAT, CONFORMANCE_INIT_ARGUMENT);
    RunActions(services);
}

void DrawNLI(void) {
    record.drawCalls++;
    /* Needs the table that UserInit stored, so UserInit must have run since the record was last
       cleared. The snapshot precedes the actions, so their effect shows only in the next one. */
    TakeSnapshot(record.services, &record.atDraw);
    RunActions(record.services);
}
