// A person's change of an edit's text, as a host with real widgets sees it: the widget already
// shows the new text. What it inserted passes the layer's filter (the title's byte limit, the
// follow value's digits), and what the filter refuses is taken out again. Text is the host's own
// string of characters (wxString, std::wstring); no toolkit type in here.
#pragma once

#include <cstddef>
#include <string>

#include "platform/controls.h"

namespace platform {

template <class Text>
struct FilteredEdit {
    Text value;              // what the edit is to show now
    bool corrected = false;  // the filter took something out: show value, caret at caret
    std::size_t caret = 0;
};

// old: what the edit showed before; value: what it shows now. bytes turns Text into the layer's
// UTF-8 bytes, text turns bytes back.
template <class Text, class ToBytes, class ToText>
FilteredEdit<Text> FilterEditChange(const Edit& edit, const Text& old, Text value, ToBytes bytes,
                                    ToText text) {
    FilteredEdit<Text> result{std::move(value)};
    const Text& now = result.value;
    std::size_t prefix = 0;
    while (prefix < old.size() && prefix < now.size() && old[prefix] == now[prefix]) {
        ++prefix;
    }
    std::size_t suffix = 0;
    while (suffix < old.size() - prefix && suffix < now.size() - prefix &&
           old[old.size() - 1 - suffix] == now[now.size() - 1 - suffix]) {
        ++suffix;
    }
    const Text inserted = now.substr(prefix, now.size() - prefix - suffix);
    if (inserted.empty()) {
        return result;
    }
    const Text head = old.substr(0, prefix);
    const Text tail = old.substr(old.size() - suffix);
    const std::string wanted = bytes(inserted);
    const std::string accepted = edit.acceptedInsertion(bytes(head + tail), wanted);
    if (accepted != wanted) {
        const Text fitting = text(accepted);
        result.value = accepted.empty() ? old : head + fitting + tail;
        result.corrected = true;
        result.caret = prefix + fitting.size();
    }
    return result;
}

}  // namespace platform
