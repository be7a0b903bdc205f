// The few things the binding asks of GTK directly: a style sheet that lets GTK's widgets
// shrink to the sizes of the dialog template (it selects on one widget name only, so file
// choosers and message boxes keep GTK's own look), button pictures in a corner, a window that
// may be narrower than its children reach, edits that keep the focus, a drawn widget's accessible
// role, and where a focus change came from.
#pragma once

class wxTopLevelWindow;

namespace platform::wx {

// The font resolution (Xft.dpi, or GTK's own setting) over 96: GTK draws a font of a given
// point size that much larger in its own pixels, so the template's boxes grow as much. 1 when
// there is no screen or it reports no resolution.
double FontScale();
// GDK's window scale (GDK_SCALE): device pixels per GTK pixel, applied by GTK to everything.
int WindowScale(const wxTopLevelWindow& window);

// Registers the style sheet with the display, once per process start.
void InstallCompactStyle();
// Names the window's GTK widget so that the style sheet applies to it and its children.
void ApplyCompactStyle(wxTopLevelWindow& window);

// wx pins a fixed-size window's client area to the size last given to SetClientSize, so the
// window could never be made narrower than that later. This moves that size request to the
// window itself, where wx's SetSize keeps it up to date.
void MoveSizeRequestToWindow(void* windowWidget, void* clientWidget);

// Shows a button's picture at its left or top edge (or both), as far inside the frame as a
// native button draws it, instead of centred. The picture must be set already: it is the
// button's child that GTK places.
void AlignButtonPicture(void* buttonWidget, bool left, bool top, int windowScale);

// A single-line edit keeps the keyboard focus when its cursor runs into either end: GTK would
// move the focus to the neighbouring widget on Left at the start or Right at the end.
void KeepFocusAtEditEnds(void* entryWidget);

// Tells screen readers, through GTK's accessibility interface, that a widget we draw is a spin
// button of that name and what it does, as GTK's own widgets tell of themselves.
void DescribeAsSpinButton(void* widget, const char* name, const char* description);
// Gives a widget that shows a picture the name a screen reader says for it.
void NameForScreenReaders(void* widget, const char* name);

// True while GTK is handling a mouse press or key press: a focus change then comes from a
// person, not from the window being activated or the program moving it.
bool HandlingPersonInput();
// True while GTK is handling the event GDK adds after a third press in quick succession,
// which wx passes on as one more press: the press itself has come already.
bool HandlingTripleClick();
// How close in time (milliseconds) and place (pixels each way) two presses make a double
// click, as the desktop has it set.
struct DoubleClickLimits {
    int milliseconds = 400;
    int distance = 5;
};
DoubleClickLimits DoubleClickSettings();

}  // namespace platform::wx
