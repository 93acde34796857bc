#pragma once
// `tavrin-popup render`: the component's menu for one menu file, without a page script.

namespace CLI {
class App;
}  // namespace CLI

namespace tavrin::host {

// Declares `render SOURCE`: applies the --set properties, loads SOURCE and writes
// insertJS and insertMenu, optionally as a whole HTML document with the client
// files beside it.
void declareRenderCommand(CLI::App& program, const char* name, int& exitStatus);

}  // namespace tavrin::host
