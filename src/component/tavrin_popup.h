#pragma once
// TavrinPopUp: the creatable menu component that a page binds, configures,
// loads a menu into and asks to write that menu into the page.

#include <string_view>
#include <utility>

#include "component/settings.h"
#include "menudata/menu_data.h"
#include "output/output_context.h"
#include "platform/automation/object.h"

namespace tavrin::component {

class TavrinPopUp final : public platform::Object {
 public:
  // Every setting takes its default; no host call, no document.
  TavrinPopUp();
  ~TavrinPopUp() override;

  const platform::DispatchTable& members() const override;

  // The public object variables m_Response and m_Server.
  const platform::ObjectRef& response() const { return m_Response; }
  void setResponse(platform::ObjectRef response) { m_Response = std::move(response); }
  const platform::ObjectRef& server() const { return m_Server; }
  void setServer(platform::ObjectRef server) { m_Server = std::move(server); }

  // Takes response, Request and Server from the scripting context, in that order.
  void onStartPage(const platform::ObjectRef& scriptingContext);
  // Releases the three host objects; settings and menu data stay.
  void onEndPage();

  void loadDataFromXMLFile(std::string_view path);
  void loadDataFromXMLObject(platform::ObjectRef document);
  void loadDataFromXMLString(std::string_view xml);
  // `separator` may be a left-out argument.
  void loadDataFromTextFile(std::string_view path, const platform::Value& separator);
  void loadDataFromTextString(std::string_view text, const platform::Value& separator);

  void insertJS() const;
  void insertMenu() const;

  // Read-only views of the private state, for inspection.
  const Settings& settings() const { return m_Settings; }
  const menudata::MenuData& menuData() const { return m_Data; }
  const platform::ObjectRef& request() const { return m_Request; }

 private:
  friend struct MemberAccess;  // the property setters store into m_Settings

  output::OutputContext outputContext() const;
  // Runs one of the two writers, telling the page's host what it cannot see
  // from the page alone: that no menu was loaded, or that the browser was turned away.
  void writeMenuPart(void (*writer)(const output::OutputContext&)) const;

  Settings m_Settings;
  platform::ObjectRef m_Response;
  platform::ObjectRef m_Request;
  platform::ObjectRef m_Server;
  menudata::MenuData m_Data;  // m_XMLDocument, m_TextFilePath, m_TextString, m_Separator
};

}  // namespace tavrin::component
