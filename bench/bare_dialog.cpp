// The reference for the start-up benchmark: the smallest wxWidgets program that opens one
// dialog, started the same way as the real programs.
#include <wx/wx.h>

class BareApp : public wxApp {
  public:
    bool OnInit() override { return true; }
    int OnRun() override {
        wxDialog dialog(nullptr, wxID_ANY, "Bare dialog", wxDefaultPosition, wxSize(232, 289));
        new wxButton(&dialog, wxID_CANCEL, "Close", wxPoint(10, 10));
        dialog.ShowModal();
        return 0;
    }
};

wxIMPLEMENT_APP(BareApp);
