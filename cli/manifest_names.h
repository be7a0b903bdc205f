// The file names of a manifest: which it takes, and the files they stand for.
#pragma once

#include <string>
#include <string_view>

namespace cli {

// Why a name cannot stand for a file inside the manifest's folder ("is absolute: ..."); empty
// when it can. A name is taken as it is: nothing in it is expanded or run. It has '/' between
// folders and no '\' or ':', so that it means the same file on every system, is not absolute
// and has no ".." part.
std::string RefusedManifestName(std::string_view name);

// The file a name that is not refused stands for: name inside folder, the folder of the manifest
// as it was typed (empty for the current folder).
std::string ManifestFilePath(std::string_view folder, std::string_view name);

}  // namespace cli
