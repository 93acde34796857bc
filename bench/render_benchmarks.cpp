// Speed of the native path, from menu text to page text in memory, beside
// the floor set by expat reading the same bytes with no handlers.

#include <benchmark/benchmark.h>
#include <expat.h>
#include <stdlib.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <map>
#include <stdexcept>
#include <string>
#include <utility>

#include "menu_generator.h"
#include "menu_page.h"
#include "menudata/text_splitter.h"

namespace tavrin::bench {
namespace {

// Menus are built once per size and kept, so only the work under test is timed.
const std::string& scaledMenu(MenuFormat format, std::size_t items) {
  static std::map<std::pair<MenuFormat, std::size_t>, std::string> menus;
  auto [entry, added] = menus.try_emplace({format, items});
  if (added) entry->second = format == MenuFormat::Xml ? xmlMenu(scaledShape(items)) : textMenu(scaledShape(items));
  return entry->second;
}

const std::string& typicalMenu() {
  static const std::string menu = xmlMenu(typicalPageShape());
  return menu;
}

const std::string& chainMenu(std::size_t depth) {
  static std::map<std::size_t, std::string> menus;
  auto [entry, added] = menus.try_emplace(depth);
  if (added) entry->second = nestedChainXml(depth);
  return entry->second;
}

std::size_t argument(const benchmark::State& state) { return static_cast<std::size_t>(state.range(0)); }

void countSizes(benchmark::State& state, std::size_t items, std::size_t inputBytes, std::size_t outputBytes) {
  state.counters["items"] = static_cast<double>(items);
  state.counters["in_bytes"] = static_cast<double>(inputBytes);
  state.counters["out_bytes"] = static_cast<double>(outputBytes);
}

// The floor: the same bytes through expat, no handler set, nothing kept.
void expatParse(benchmark::State& state, const std::string& xml) {
  for (auto _ : state) {
    XML_Parser parser = XML_ParserCreate("UTF-8");
    if (parser == nullptr) throw std::bad_alloc();
    const XML_Status status = XML_Parse(parser, xml.data(), static_cast<int>(xml.size()), XML_TRUE);
    XML_ParserFree(parser);
    if (status != XML_STATUS_OK) {
      state.SkipWithError("expat refused the menu");
      break;
    }
  }
  state.SetBytesProcessed(state.iterations() * static_cast<std::int64_t>(xml.size()));
}

// A folder of its own for the menu files that pages load, removed at exit.
const std::filesystem::path& siteFolder() {
  static const struct Site {
    std::filesystem::path path;
    Site() {
      std::string pattern = (std::filesystem::temp_directory_path() / "tavrin-bench-XXXXXX").string();
      if (mkdtemp(pattern.data()) == nullptr) throw std::runtime_error("cannot make a folder for the menu files");
      path = pattern;
    }
    ~Site() {
      std::error_code ignored;
      std::filesystem::remove_all(path, ignored);
    }
  } site;
  return site.path;
}

// As a site serves it: the menu is a file, loaded by every page.
void BM_TypicalPage(benchmark::State& state) {
  const std::string& xml = typicalMenu();
  const std::filesystem::path file = siteFolder() / "menu.xml";
  std::ofstream(file, std::ios::binary) << xml;
  // Written long before it is served, as a site's menu is: the cache keeps only settled files.
  std::filesystem::last_write_time(file, std::filesystem::last_write_time(file) - std::chrono::hours(1));
  MenuPage page(siteFolder().string());
  std::size_t written = 0;
  for (auto _ : state) written = page.renderXmlFile("/menu.xml");
  countSizes(state, typicalPageShape().items, xml.size(), written);
  state.counters["pages_per_second"] = benchmark::Counter(1, benchmark::Counter::kIsIterationInvariantRate);
}
BENCHMARK(BM_TypicalPage)->Unit(benchmark::kMicrosecond);

void BM_TypicalPageParseOnly(benchmark::State& state) {
  const std::string& xml = typicalMenu();
  expatParse(state, xml);
  countSizes(state, typicalPageShape().items, xml.size(), 0);
}
BENCHMARK(BM_TypicalPageParseOnly)->Unit(benchmark::kMicrosecond);

void timeLoad(benchmark::State& state, MenuFormat format) {
  const std::string& menu = scaledMenu(format, argument(state));
  MenuPage page;
  for (auto _ : state) page.load(format, menu);
  countSizes(state, argument(state), menu.size(), 0);
}

void timeRender(benchmark::State& state, MenuFormat format) {
  const std::string& menu = scaledMenu(format, argument(state));
  MenuPage page;
  std::size_t written = 0;
  for (auto _ : state) written = page.render(format, menu);
  countSizes(state, argument(state), menu.size(), written);
}

// The writers alone, over a menu loaded once.
void timeWrite(benchmark::State& state, MenuFormat format) {
  const std::string& menu = scaledMenu(format, argument(state));
  MenuPage page;
  page.load(format, menu);
  std::size_t written = 0;
  for (auto _ : state) written = page.writeMenu();
  countSizes(state, argument(state), menu.size(), written);
}

void BM_XmlParseOnly(benchmark::State& state) {
  const std::string& xml = scaledMenu(MenuFormat::Xml, argument(state));
  expatParse(state, xml);
  countSizes(state, argument(state), xml.size(), 0);
}
void BM_XmlLoad(benchmark::State& state) { timeLoad(state, MenuFormat::Xml); }
void BM_XmlRender(benchmark::State& state) { timeRender(state, MenuFormat::Xml); }
void BM_XmlWrite(benchmark::State& state) { timeWrite(state, MenuFormat::Xml); }

void xmlSizes(benchmark::internal::Benchmark* benchmark) {
  benchmark->Arg(1'000)->Arg(10'000)->Arg(100'000)->Arg(1'000'000)->Unit(benchmark::kMillisecond);
}
BENCHMARK(BM_XmlParseOnly)->Apply(xmlSizes);
BENCHMARK(BM_XmlLoad)->Apply(xmlSizes);
BENCHMARK(BM_XmlRender)->Apply(xmlSizes);
BENCHMARK(BM_XmlWrite)->Apply(xmlSizes);

// The text format's floor: cutting the same bytes into lines and fields.
void BM_TextParseOnly(benchmark::State& state) {
  const std::string& text = scaledMenu(MenuFormat::Text, argument(state));
  std::size_t fields = 0;
  for (auto _ : state) {
    for (const std::string_view line : menudata::splitText(text, "\r\n"))
      fields += menudata::splitText(line, ";").size();
    benchmark::DoNotOptimize(fields);
  }
  countSizes(state, argument(state), text.size(), 0);
}

void BM_TextLoad(benchmark::State& state) { timeLoad(state, MenuFormat::Text); }
void BM_TextRender(benchmark::State& state) { timeRender(state, MenuFormat::Text); }
void BM_TextWrite(benchmark::State& state) { timeWrite(state, MenuFormat::Text); }

// 32,767 lines is the most one text menu can hold.
void textSizes(benchmark::internal::Benchmark* benchmark) {
  benchmark->Arg(1'000)->Arg(10'000)->Arg(32'767)->Unit(benchmark::kMillisecond);
}
BENCHMARK(BM_TextParseOnly)->Apply(textSizes);
BENCHMARK(BM_TextLoad)->Apply(textSizes);
BENCHMARK(BM_TextRender)->Apply(textSizes);
BENCHMARK(BM_TextWrite)->Apply(textSizes);

// A chain of folders: every popup's name repeats the path above it, so the
// output grows with the square of the depth.
void BM_DeepChainParseOnly(benchmark::State& state) {
  const std::string& xml = chainMenu(argument(state));
  expatParse(state, xml);
  countSizes(state, argument(state) + 1, xml.size(), 0);
}

void BM_DeepChainRender(benchmark::State& state) {
  const std::string& xml = chainMenu(argument(state));
  MenuPage page;
  std::size_t written = 0;
  for (auto _ : state) written = page.render(MenuFormat::Xml, xml);
  countSizes(state, argument(state) + 1, xml.size(), written);
  state.SetBytesProcessed(state.iterations() * static_cast<std::int64_t>(written));
}
BENCHMARK(BM_DeepChainParseOnly)->Arg(10'000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_DeepChainRender)->Arg(10'000)->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace tavrin::bench

BENCHMARK_MAIN();
