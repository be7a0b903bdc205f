// The dialog's window made from the template: its class, the native child of each control at
// the layer's rectangle scaled to the monitor's density, the window procedure, and the window's
// life and place.
#include "dialog_window.h"

#include "button_picture.h"
#include "density.h"
#include "layer_view.h"
#include "platform/window_host.h"
#include "res/control_names.h"
#include "res/icon_pixels.h"
#include "text_utf16.h"

#include <commctrl.h>

namespace platform::win32 {

using res::IconPixels;
using res::LoadIconPixels;
using res::TopLeft;

namespace {

constexpr wchar_t kClassName[] = L"PellicorDialog";

// Caption, system menu and a modal frame; no minimize or maximize box, no sizing border.
constexpr DWORD kWindowStyle = WS_POPUP | WS_CAPTION | WS_SYSMENU | DS_MODALFRAME;
// Its own taskbar button, as a window with no owner.
constexpr DWORD kWindowExStyle = WS_EX_DLGMODALFRAME | WS_EX_APPWINDOW | WS_EX_CONTROLPARENT;

void RegisterClassOnce(HINSTANCE instance) {
    static const bool registered = [instance] {
        WNDCLASSEXW windowClass{};
        windowClass.cbSize = sizeof windowClass;
        windowClass.style = CS_DBLCLKS;
        windowClass.lpfnWndProc = DefWindowProcW;  // replaced per window in its creation
        windowClass.cbWndExtra = DLGWINDOWEXTRA;
        windowClass.hInstance = instance;
        windowClass.hCursor = LoadCursorW(nullptr, IDC_ARROW);
        windowClass.hbrBackground = reinterpret_cast<HBRUSH>(COLOR_BTNFACE + 1);
        windowClass.lpszClassName = kClassName;
        return RegisterClassExW(&windowClass) != 0;
    }();
    (void)registered;
}

// The layer's pixel rectangle of a control: its dialog units at 1.5 x 1.625 px.
RECT LayerRect(const ControlSpec& spec) {
    return RECT{DialogUnitsToPixelsX(spec.x), DialogUnitsToPixelsY(spec.y),
                DialogUnitsToPixelsX(spec.x + spec.width),
                DialogUnitsToPixelsY(spec.y + spec.height)};
}

HICON MakeIcon(const IconPixels& image) {
    if (image.argb.empty()) {
        return nullptr;
    }
    BITMAPV5HEADER header{};
    header.bV5Size = sizeof header;
    header.bV5Width = image.width;
    header.bV5Height = -image.height;  // top row first
    header.bV5Planes = 1;
    header.bV5BitCount = 32;
    header.bV5Compression = BI_BITFIELDS;
    header.bV5RedMask = 0x00FF0000;
    header.bV5GreenMask = 0x0000FF00;
    header.bV5BlueMask = 0x000000FF;
    header.bV5AlphaMask = 0xFF000000;
    void* bits = nullptr;
    // No device context: the colours are given, not taken from a palette.
    HBITMAP colour = CreateDIBSection(nullptr, reinterpret_cast<BITMAPINFO*>(&header),
                                      DIB_RGB_COLORS, &bits, nullptr, 0);
    if (colour == nullptr) {
        return nullptr;
    }
    std::copy(image.argb.begin(), image.argb.end(), static_cast<std::uint32_t*>(bits));
    // The mask: set where the picture is transparent, for the systems that draw with it.
    const int stride = ((image.width + 15) / 16) * 2;
    std::vector<BYTE> maskBits(static_cast<std::size_t>(stride * image.height), 0);
    for (int row = 0; row < image.height; ++row) {
        for (int column = 0; column < image.width; ++column) {
            if ((image.argb[static_cast<std::size_t>(row * image.width + column)] >> 24) == 0) {
                maskBits[static_cast<std::size_t>(row * stride + column / 8)] |=
                    static_cast<BYTE>(0x80 >> (column % 8));
            }
        }
    }
    HBITMAP mask = CreateBitmap(image.width, image.height, 1, 1, maskBits.data());
    ICONINFO info{TRUE, 0, 0, mask, colour};
    HICON icon = CreateIconIndirect(&info);
    DeleteObject(mask);
    DeleteObject(colour);
    return icon;
}

}  // namespace

// Only the dialog's own window is made here, at the template's full size: its controls are
// made when it is first shown (MakeChildren), from the layer's state as the dialog's start-up
// left it, so that no control is changed after it was made before anyone could see it.
DialogWindow::DialogWindow(Dialog& dialog) : dialog_(&dialog) {
    HINSTANCE instance = GetModuleHandleW(nullptr);
    RegisterClassOnce(instance);
    // Made at the size for the system's density, which is the monitor's where it opens; a
    // monitor of another density moves it once more.
    dpi_ = DensityOf(nullptr);
    const SIZE size = outerSize();
    window_ = CreateWindowExW(kWindowExStyle, kClassName, L"", kWindowStyle, 0, 0, size.cx, size.cy,
                              nullptr, nullptr, instance, nullptr);
    SetWindowLongPtrW(window_, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(this));
    SetWindowLongPtrW(window_, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(&windowProc));
    if (const UINT dpi = DensityOf(window_); dpi != dpi_) {
        dpi_ = dpi;
        const SIZE scaled = outerSize();
        SetWindowPos(window_, nullptr, 0, 0, scaled.cx, scaled.cy,
                     SWP_NOZORDER | SWP_NOACTIVATE | SWP_NOMOVE);
    }
    font_ = makeFont();
    SendMessageW(window_, WM_SETFONT, reinterpret_cast<WPARAM>(font_), FALSE);
    mirrorTitle();
    mirrorIcon();
}

DialogWindow::~DialogWindow() {
    dialog_ = nullptr;
    if (window_ != nullptr) {
        SetWindowLongPtrW(window_, GWLP_USERDATA, 0);
        DestroyWindow(window_);
    }
    for (const auto& [key, icon] : icons_) {
        DestroyIcon(icon);
    }
    for (const Picture& picture : pictures_) {
        DestroyIcon(picture.icon);
    }
    for (const Child& child : children_) {
        if (child.image != nullptr) {
            ImageList_Destroy(child.image);
        }
    }
    if (font_ != nullptr) {
        DeleteObject(font_);
    }
}

// Plain check boxes and radio buttons, not the automatic ones: a click only notifies, the layer
// flips its own mark and the button shows it, so the layer's radio groups are the only ones
// and a refused click leaves no mark behind. Each control is made with its text and enabling
// as the layer has them; the rest of its state is shown right after.
void DialogWindow::createChild(Child& child) {
    Mirroring mirroring(mirroring_);
    const Control& control = *child.control;
    const ControlLook look = LookOf(control);
    const wchar_t* className = WC_STATICW;
    DWORD style = WS_CHILD | WS_VISIBLE | (control.isEnabled() ? 0 : WS_DISABLED);
    DWORD exStyle = 0;
    switch (control.kind()) {
        case ControlKind::ListBox:
            className = WC_LISTBOXW;
            style |= LBS_NOTIFY | (look.border ? WS_BORDER : 0) |
                     (look.verticalScroll ? WS_VSCROLL : 0) |
                     (look.noIntegralHeight ? LBS_NOINTEGRALHEIGHT : 0);
            // The list only, not the dialog, takes dropped files: the style is what
            // DragAcceptFiles would set, without loading SHELL32 at start.
            exStyle |= WS_EX_CLIENTEDGE | (look.acceptsFiles ? WS_EX_ACCEPTFILES : 0);
            break;
        case ControlKind::PushButton:
            className = WC_BUTTONW;
            style |= BS_PUSHBUTTON | (look.iconOnly ? BS_ICON : 0) |
                     (look.iconOnly && look.alignLeft ? BS_LEFT : 0) |
                     (look.iconOnly && look.alignTop ? BS_TOP : 0);
            break;
        case ControlKind::CheckBox:
            className = WC_BUTTONW;
            style |= BS_CHECKBOX;
            break;
        case ControlKind::RadioButton:
            className = WC_BUTTONW;
            style |= BS_RADIOBUTTON;
            break;
        case ControlKind::Edit:
            className = WC_EDITW;
            style |= (look.autoScroll ? ES_AUTOHSCROLL : 0) | (look.digitsOnly ? ES_NUMBER : 0);
            exStyle |= look.border ? WS_EX_CLIENTEDGE : 0;
            break;
        case ControlKind::Static:
            style |= (look.rightAligned ? SS_RIGHT : SS_LEFT) | SS_NOPREFIX;
            break;
        case ControlKind::GroupBox:
            className = WC_BUTTONW;
            style |= BS_GROUPBOX;
            break;
        case ControlKind::UpDown:
            className = UPDOWN_CLASSW;
            break;
    }
    // Made at its place: a move afterwards would cost a second pass through the control.
    const RECT place = LayerRect(control.spec());
    // A control that shows a picture carries its name as its text, unshown: screen readers
    // read a control's name from its text.
    const std::wstring text = shownCaption(control).value_or(Utf16(res::ControlName(control.id())));
    child.shownText = text;
    child.window = CreateWindowExW(exStyle, className, text.c_str(), style, scale(place.left),
                                   scale(place.top), scale(place.right - place.left),
                                   scale(place.bottom - place.top), window_,
                                   reinterpret_cast<HMENU>(static_cast<INT_PTR>(control.id())),
                                   GetModuleHandleW(nullptr), nullptr);
    SendMessageW(child.window, WM_SETFONT, reinterpret_cast<WPARAM>(font_), FALSE);
    if (control.kind() == ControlKind::UpDown) {
        // Kept in the middle of a wide range, so that every press reaches the layer, which
        // holds the position; up is +1.
        SendMessageW(child.window, UDM_SETRANGE32, 0, 100);
        SendMessageW(child.window, UDM_SETPOS32, 0, 50);
    }
    if (control.kind() == ControlKind::ListBox) {
        SetWindowSubclass(child.window, &listProc, 1, reinterpret_cast<DWORD_PTR>(this));
    }
    showCheck(child);
    showImage(child);
    showList(child, ControlChange{ControlChange::ListReset});
}

void DialogWindow::makeChildren() {
    const auto& controls = dialog_->controls();
    children_.resize(controls.size());
    for (std::size_t i = 0; i < controls.size(); ++i) {
        children_[i].control = controls[i].get();
        createChild(children_[i]);
    }
    addToolTips();
}

// The picture-only controls tell a person who points at them what they do. The tooltip window
// belongs to the dialog and goes with it.
void DialogWindow::addToolTips() {
    HWND tips = nullptr;
    for (const Child& child : children_) {
        const std::string_view name = res::ControlName(child.control->id());
        if (name.empty()) {
            continue;
        }
        if (tips == nullptr) {
            tips = CreateWindowExW(WS_EX_TOPMOST, TOOLTIPS_CLASSW, nullptr,
                                   WS_POPUP | TTS_ALWAYSTIP | TTS_NOPREFIX, CW_USEDEFAULT,
                                   CW_USEDEFAULT, CW_USEDEFAULT, CW_USEDEFAULT, window_, nullptr,
                                   GetModuleHandleW(nullptr), nullptr);
            if (tips == nullptr) {
                return;
            }
        }
        std::wstring text = Utf16(name);
        TTTOOLINFOW tool{};
        tool.cbSize = sizeof tool;
        tool.uFlags = TTF_IDISHWND | TTF_SUBCLASS;
        tool.hwnd = window_;
        tool.uId = reinterpret_cast<UINT_PTR>(child.window);
        tool.lpszText = text.data();  // copied by the tooltip
        SendMessageW(tips, TTM_ADDTOOLW, 0, reinterpret_cast<LPARAM>(&tool));
    }
}

// The window's outer size at the template's full size and the current density.
SIZE DialogWindow::outerSize() const {
    const DialogTemplate& dialogTemplate = dialog_->dialogTemplate();
    RECT outer{0, 0, scale(DialogUnitsToPixelsX(dialogTemplate.width)),
               scale(DialogUnitsToPixelsY(dialogTemplate.height))};
    AdjustWindowRectEx(&outer, kWindowStyle, FALSE, kWindowExStyle);
    return SIZE{outer.right - outer.left, outer.bottom - outer.top};
}

// The template's font at its point size at the current density: "MS Shell Dlg" is the
// system's dialog font.
HFONT DialogWindow::makeFont() const {
    const DialogTemplate& dialogTemplate = dialog_->dialogTemplate();
    const std::wstring face = Utf16(dialogTemplate.fontName);
    return CreateFontW(-MulDiv(dialogTemplate.pointSize, static_cast<int>(dpi_), 72), 0, 0, 0,
                       FW_NORMAL, FALSE, FALSE, FALSE, DEFAULT_CHARSET, OUT_DEFAULT_PRECIS,
                       CLIP_DEFAULT_PRECIS, DEFAULT_QUALITY, DEFAULT_PITCH | FF_DONTCARE,
                       face.c_str());
}

int DialogWindow::scale(int layerPixels) const {
    return MulDiv(layerPixels, static_cast<int>(dpi_), 96);
}

int DialogWindow::unscale(int devicePixels) const {
    return MulDiv(devicePixels, 96, static_cast<int>(dpi_));
}

DialogWindow::Child* DialogWindow::findByWindow(HWND window) {
    for (Child& child : children_) {
        if (child.window == window) {
            return &child;
        }
    }
    return nullptr;
}

DialogWindow::Child* DialogWindow::findById(int id) {
    return FindPartById(children_, id);
}

DialogWindow::Child* DialogWindow::find(const Control& control) {
    for (Child& child : children_) {
        if (child.control == &control) {
            return &child;
        }
    }
    return nullptr;
}

// Each of the window's icons made once from its XPM image, at the size asked.
HICON DialogWindow::sizedIcon(int id, int size) {
    const int key = id * 100 + size;
    for (const auto& [made, icon] : icons_) {
        if (made == key) {
            return icon;
        }
    }
    IconPixels image = LoadIconPixels(id, false);
    if (size != image.width) {
        image = TopLeft(image, size);
    }
    HICON icon = MakeIcon(image);
    if (icon != nullptr) {
        icons_.emplace_back(key, icon);
    }
    return icon;
}

// Each button picture made once at the dialog's density; a new density makes them again.
const DialogWindow::Picture* DialogWindow::buttonPicture(int id) {
    for (const Picture& picture : pictures_) {
        if (picture.id == id) {
            return &picture;
        }
    }
    const IconPixels image = ButtonPicture(id, dpi_);
    HICON icon = MakeIcon(image);
    if (icon == nullptr) {
        return nullptr;
    }
    return &pictures_.emplace_back(Picture{id, icon, image.width, image.height});
}

LRESULT CALLBACK DialogWindow::windowProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    auto* self = reinterpret_cast<DialogWindow*>(GetWindowLongPtrW(window, GWLP_USERDATA));
    if (self == nullptr || self->dialog_ == nullptr) {
        return DefWindowProcW(window, message, wParam, lParam);
    }
    return self->handleMessage(message, wParam, lParam);
}

LRESULT CALLBACK DialogWindow::listProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam,
                                        UINT_PTR, DWORD_PTR self) {
    auto* owner = reinterpret_cast<DialogWindow*>(self);
    if (message == WM_DROPFILES && owner->dialog_ != nullptr) {
        if (Child* child = owner->findByWindow(window)) {
            owner->OnDropFiles(*child, reinterpret_cast<HDROP>(wParam));
            return 0;
        }
    }
    return DefSubclassProc(window, message, wParam, lParam);
}

LRESULT DialogWindow::handleMessage(UINT message, WPARAM wParam, LPARAM lParam) {
    switch (message) {
        case WM_COMMAND:
            if (lParam != 0) {
                OnCommand(reinterpret_cast<HWND>(lParam), HIWORD(wParam));
            }
            return 0;
        case WM_NOTIFY: {
            LRESULT result = 0;
            OnNotify(*reinterpret_cast<const NMHDR*>(lParam), lParam, result);
            return result;
        }
        case WM_SYSCOMMAND:
            // The close box, Close in the system menu and Alt+F4 go to the layer, which ends
            // the dialog through its own WM_CLOSE; the rest is the system's.
            if ((wParam & 0xFFF0) == SC_CLOSE) {
                OnCloseBox();
                return 0;
            }
            break;
        case WM_CLOSE:
            OnCloseBox();
            return 0;
        case WM_ACTIVATE:
            // The system would give the focus to the window itself; it goes where the layer
            // has it.
            if (LOWORD(wParam) != WA_INACTIVE) {
                applyFocus();
                return 0;
            }
            break;
        case WM_SETFOCUS:
            applyFocus();
            return 0;
        case WM_PAINT: {
            PAINTSTRUCT paint;
            paintContext_ = BeginPaint(window_, &paint);
            SendPaint(*dialog_);
            EndPaint(window_, &paint);
            paintContext_ = nullptr;
            return 0;
        }
        case WM_QUERYDRAGICON:
            return reinterpret_cast<LRESULT>(sizedIcon(QueryDragIcon(*dialog_), 32));
        case WM_APP:
            deliverPosted();
            return 0;
        case WM_CTLCOLORSTATIC:
        case WM_CTLCOLORBTN:
            // Read-only texts and buttons on the dialog's own face.
            SetBkColor(reinterpret_cast<HDC>(wParam), GetSysColor(COLOR_BTNFACE));
            return reinterpret_cast<LRESULT>(GetSysColorBrush(COLOR_BTNFACE));
        case WM_DPICHANGED: {
            dpi_ = HIWORD(wParam);
            const RECT* suggested = reinterpret_cast<const RECT*>(lParam);
            // The buttons show their former pictures until they are given the new ones.
            std::vector<Picture> former;
            former.swap(pictures_);
            placeChildren();
            for (const Picture& picture : former) {
                DestroyIcon(picture.icon);
            }
            SetWindowPos(window_, nullptr, suggested->left, suggested->top,
                         suggested->right - suggested->left, suggested->bottom - suggested->top,
                         SWP_NOZORDER | SWP_NOACTIVATE);
            return 0;
        }
        default:
            break;
    }
    return DefWindowProcW(window_, message, wParam, lParam);
}

// A new density: the font, every rectangle and every picture scaled together.
void DialogWindow::placeChildren() {
    HFONT old = font_;
    font_ = makeFont();
    for (Child& child : children_) {
        const RECT place = LayerRect(child.control->spec());
        SendMessageW(child.window, WM_SETFONT, reinterpret_cast<WPARAM>(font_), FALSE);
        MoveWindow(child.window, scale(place.left), scale(place.top),
                   scale(place.right - place.left), scale(place.bottom - place.top), TRUE);
        showImage(child);  // its size and, beside a text, its margin follow the density
    }
    DeleteObject(old);
}

// Every control is made before the window shows: it is whole from its first picture.
void DialogWindow::showFirstTime() {
    if (children_.empty()) {
        makeChildren();
    }
    ShowWindow(window_, SW_SHOW);
    applyFocus();
}

// The dialog's own loop: keys that belong to the layer are taken before the controls see
// them; the loop ends once the layer has ended the dialog.
void DialogWindow::runModal() {
    MSG message;
    while (dialog_ != nullptr && !dialog_->isEnded()) {
        const BOOL got = GetMessageW(&message, nullptr, 0, 0);
        if (got == 0 || got == -1) {
            if (got == 0) {
                PostQuitMessage(static_cast<int>(message.wParam));
            }
            return;
        }
        if (preTranslate(message)) {
            continue;
        }
        TranslateMessage(&message);
        DispatchMessageW(&message);
    }
}

Rect DialogWindow::outerRect() const {
    RECT r;
    GetWindowRect(window_, &r);
    return Rect{unscale(r.left), unscale(r.top), unscale(r.right), unscale(r.bottom)};
}

Rect DialogWindow::innerRect() const {
    RECT r;
    GetClientRect(window_, &r);
    return Rect{0, 0, unscale(r.right), unscale(r.bottom)};
}

void DialogWindow::moveOuter(const Rect& outer, bool repaint) {
    MoveWindow(window_, scale(outer.left), scale(outer.top), scale(outer.width()),
               scale(outer.height()), repaint ? TRUE : FALSE);
}

void DialogWindow::eraseIconBackground() {
    if (paintContext_ != nullptr) {
        SendMessageW(window_, WM_ICONERASEBKGND, reinterpret_cast<WPARAM>(paintContext_), 0);
    }
}

void DialogWindow::drawIcon(int x, int y, int icon) {
    if (paintContext_ != nullptr) {
        ::DrawIcon(paintContext_, x, y, sizedIcon(icon, 32));
    }
}

}  // namespace platform::win32
