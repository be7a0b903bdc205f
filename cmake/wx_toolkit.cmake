# The toolkit, wxWidgets on GTK 3, as one target, wx_toolkit: its include folders, definitions
# (__WXGTK__ among them), compile options and libraries reach the targets that link it and no
# other. Linked by the wx host, its tests, and the build's tools that draw with wx.
if(TARGET wx_toolkit)
  return()
endif()
find_package(wxWidgets REQUIRED COMPONENTS core base)
find_package(PkgConfig REQUIRED)
pkg_check_modules(GTK3 REQUIRED IMPORTED_TARGET GLOBAL gtk+-3.0)
add_library(wx_toolkit INTERFACE)
target_include_directories(wx_toolkit SYSTEM INTERFACE ${wxWidgets_INCLUDE_DIRS})
target_compile_definitions(wx_toolkit INTERFACE ${wxWidgets_DEFINITIONS}
  $<$<CONFIG:Debug>:${wxWidgets_DEFINITIONS_DEBUG}>)
target_compile_options(wx_toolkit INTERFACE ${wxWidgets_CXX_FLAGS})
target_link_libraries(wx_toolkit INTERFACE ${wxWidgets_LIBRARIES} PkgConfig::GTK3)
