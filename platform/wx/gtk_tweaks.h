// The few things the binding asks of GTK directly: a style sheet that lets GTK's widgets
// shrink to the sizes of the dialog template (it selects on one widget name only, so file
// choosers and message boxes keep GTK's own look), a window that may be narrower than its
// children reach, edits that keep the focus, and where a focus change came from.
#pragma once

class wxTopLevelWindow;

namespace platform::wx {

// Registers the style sheet with the display, once per process start.
void InstallCompactStyle();
// Names the window's GTK widget so that the style sheet applies to it and its children.
void ApplyCompactStyle(wxTopLevelWindow& window);

// wx pins a fixed-size window's client area to the size last given to SetClientSize, so the
// window could never be made narrower than that later. This moves that size request to the
// window itself, where wx's SetSize keeps it up to date.
void MoveSizeRequestToWindow(void* windowWidget, void* clientWidget);

// A single-line edit keeps the keyboard focus when its cursor runs into either end: GTK would
// move the focus to the neighbouring widget on Left at the start or Right at the end.
void KeepFocusAtEditEnds(void* entryWidget);

// True while GTK is handling a mouse press or key press: a focus change then comes from a
// person, not from the window being activated or the program moving it.
bool HandlingPersonInput();
// True while GTK is handling a mouse press: GTK also "activates" a list row from the keyboard
// (Space), which wx reports as a double click.
bool HandlingPointerPress();

}  // namespace platform::wx
