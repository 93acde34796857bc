#include "output/reused_output.h"

#include <cstdint>
#include <cstring>
#include <memory>
#include <mutex>
#include <new>
#include <string>
#include <string_view>
#include <type_traits>
#include <unordered_map>

#include "platform/xml/document.h"

namespace tavrin::output {
namespace {

// Every field of the settings must be part of the key: a field added here without joining it would
// hand one page another's output, so the sizes stand guard.
static_assert(sizeof(OutputSettings) == 15 * sizeof(std::string) + 48, "a new setting must join the key");
static_assert(sizeof(FixedClassNames) == 5 * sizeof(std::string), "a new class name must join the key");
static_assert(sizeof(menudata::TagNames) == 9 * sizeof(std::string), "a new tag name must join the key");

// Texts with their lengths in front, so that no value can run into the next.
class KeyBuilder {
 public:
  // Room for the usual settings at once, rather than growing a few times over.
  KeyBuilder() { key_.reserve(512); }
  void text(std::string_view value) {
    number(value.size());
    key_.append(value);
  }
  template <class Number>
  void number(Number value) {
    static_assert(std::is_arithmetic_v<Number>);
    char bytes[sizeof value];
    std::memcpy(bytes, &value, sizeof value);
    key_.append(bytes, sizeof bytes);
  }
  std::string take() { return std::move(key_); }

 private:
  std::string key_;
};

// The tree's address makes the key one per tree; find checks that it is still that tree.
std::string keyOf(MenuPartWriter writer, const platform::xml::Tree* tree, const OutputContext& context) {
  KeyBuilder key;
  key.number(reinterpret_cast<std::uintptr_t>(writer));
  key.number(reinterpret_cast<std::uintptr_t>(tree));
  const OutputSettings& s = context.settings;
  for (const std::string* text :
       {&s.jsPath, &s.imagesPath, &s.menuDirection, &s.name, &s.menuIconRight, &s.menuIconLeft, &s.menuExpandedIcon,
        &s.popupIconRight, &s.popupIconLeft, &s.popupExpandedIcon, &s.jsEventItemOnMouseover, &s.jsEventItemOnClick,
        &s.jsEventFolderOnMouseover, &s.jsEventFolderOnClick, &s.stylePrefix}) {
    key.text(*text);
  }
  key.number(s.menuShowPopupOnClick.raw);
  for (const std::int16_t number :
       {s.menuChildOverLap, s.menuChildOffset, s.menuPadding, s.menuSpacing, s.menuBorder, s.popupChildOverLap,
        s.popupChildOffset, s.popupPadding, s.popupSpacing, s.popupBorder}) {
    key.number(number);
  }
  key.number(s.popupLostFocusTimeout);
  const FixedClassNames& c = context.classNames;
  for (const std::string* text : {&c.menu, &c.menuItem, &c.menuItemClick, &c.menuItemDisable, &c.menuFolder}) {
    key.text(*text);
  }
  const menudata::TagNames& t = context.tags;
  for (const std::string* text :
       {&t.href, &t.item, &t.root, &t.target, &t.title, &t.img, &t.style, &t.comment, &t.userData}) {
    key.text(*text);
  }
  return key.take();
}

// Kept at most, with the text they hold together; past either, older ones go.
constexpr std::size_t kMaxOutputs = 256;
constexpr std::size_t kMaxOutputBytes = std::size_t{8} << 20;

class ReusedOutputs {
 public:
  std::shared_ptr<const WrittenPieces> find(const std::shared_ptr<const platform::xml::Tree>& tree,
                                            const std::string& key) {
    const std::lock_guard lock(mutex_);
    const auto found = outputs_.find(key);
    if (found == outputs_.end()) return nullptr;
    // A tree at the same address may be another tree, once the first is gone.
    if (found->second.tree.lock() != tree) {
      drop(found);
      return nullptr;
    }
    return found->second.pieces;
  }

  void keep(const std::shared_ptr<const platform::xml::Tree>& tree, std::string key,
            std::shared_ptr<const WrittenPieces> pieces) {
    const std::size_t bytes = pieces->text.size() + key.size();
    if (bytes > kMaxOutputBytes) return;
    const std::lock_guard lock(mutex_);
    if (const auto old = outputs_.find(key); old != outputs_.end()) drop(old);
    while (!outputs_.empty() && (outputs_.size() >= kMaxOutputs || bytes_ + bytes > kMaxOutputBytes)) {
      drop(outputs_.begin());
    }
    outputs_.emplace(std::move(key), Entry{tree, std::move(pieces), bytes});
    bytes_ += bytes;
  }

 private:
  struct Entry {
    std::weak_ptr<const platform::xml::Tree> tree;
    std::shared_ptr<const WrittenPieces> pieces;
    std::size_t bytes;
  };
  using Outputs = std::unordered_map<std::string, Entry>;

  void drop(Outputs::iterator entry) {
    bytes_ -= entry->second.bytes;
    outputs_.erase(entry);
  }

  std::mutex mutex_;
  Outputs outputs_;
  std::size_t bytes_ = 0;
};

ReusedOutputs& outputs() {
  static ReusedOutputs instance;
  return instance;
}

std::shared_ptr<const platform::xml::Tree> unchangedTreeOf(const platform::ObjectRef& document) {
  const platform::XmlDocument* native = platform::asNativeDocument(document);
  return native != nullptr ? native->unchangedSharedTree() : nullptr;
}

}  // namespace

void writeReusably(MenuPartWriter writer, const OutputContext& context) {
  const std::shared_ptr<const platform::xml::Tree> tree = unchangedTreeOf(context.document);
  if (!tree) {
    writer(PageWriter(context.response), context);
    return;
  }
  std::string key = keyOf(writer, tree.get(), context);
  if (const std::shared_ptr<const WrittenPieces> kept = outputs().find(tree, key)) {
    PageWriter(context.response).writeAgain(*kept);
    return;
  }
  auto pieces = std::make_shared<WrittenPieces>();
  writer(PageWriter(context.response, pieces.get()), context);
  if (pieces->complete) outputs().keep(tree, std::move(key), std::move(pieces));
}

}  // namespace tavrin::output
