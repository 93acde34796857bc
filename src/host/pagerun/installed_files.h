#pragma once
// Finding what is installed with the host: in the build, beside the host
// program; in an install, in the prefix's library and data folders.

#include <filesystem>
#include <optional>
#include <string_view>
#include <vector>

namespace tavrin::host {

// The folder of the running host program.
std::filesystem::path hostFolder();

// Where the component library may be, in the order they are tried.
std::vector<std::filesystem::path> componentLibraryCandidates();

// Which client files: the minified ones pages get by default, or the files as
// written, from the readable/ folder beside them, for debugging.
enum class ClientFlavour { minified, readable };

// Where the client script and stylesheet may be, in the order they are tried.
std::vector<std::filesystem::path> clientFolderCandidates(ClientFlavour flavour = ClientFlavour::minified);

// The file names of the client files that a page written to disk needs beside it.
inline constexpr const char* kClientFiles[] = {"TavrinPopUp.js", "TavrinPopUp.css"};

// The first client folder candidate that holds every client file.
std::optional<std::filesystem::path> installedClientFolder(ClientFlavour flavour = ClientFlavour::minified);

// The first candidate that exists.
std::optional<std::filesystem::path> firstExisting(const std::vector<std::filesystem::path>& candidates);

}  // namespace tavrin::host
