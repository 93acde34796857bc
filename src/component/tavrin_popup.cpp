#include "component/tavrin_popup.h"

#include "component/member_table.h"
#include "component/server_services.h"
#include "menudata/text_loaders.h"
#include "menudata/xml_loaders.h"
#include "output/menu_bar.h"
#include "output/page_writer.h"
#include "output/script_block.h"
#include "platform/automation/page_diagnostics.h"
#include "platform/pagehost/page.h"

namespace tavrin::component {

TavrinPopUp::TavrinPopUp() { instanceCreated(); }

TavrinPopUp::~TavrinPopUp() { instanceDestroyed(); }

const platform::DispatchTable& TavrinPopUp::members() const { return tavrinPopUpMembers(); }

void TavrinPopUp::onStartPage(const platform::ObjectRef& scriptingContext) {
  // Each reference is kept as soon as it is read, so a later failure leaves
  // the earlier ones bound.
  m_Response = platform::toObjectRef(platform::getProperty(scriptingContext, "response"));
  m_Request = platform::toObjectRef(platform::getProperty(scriptingContext, "Request"));
  m_Server = platform::toObjectRef(platform::getProperty(scriptingContext, "Server"));
}

void TavrinPopUp::onEndPage() {
  m_Response.reset();
  m_Request.reset();
  m_Server.reset();
}

void TavrinPopUp::loadDataFromXMLFile(std::string_view path) { menudata::loadXmlFile(m_Data, m_Server, path); }

void TavrinPopUp::loadDataFromXMLObject(platform::ObjectRef document) {
  menudata::adoptXmlObject(m_Data, std::move(document));
}

void TavrinPopUp::loadDataFromXMLString(std::string_view xml) { menudata::loadXmlString(m_Data, xml); }

void TavrinPopUp::loadDataFromTextFile(std::string_view path, const platform::Value& separator) {
  menudata::loadTextFile(m_Data, m_Settings.tags, m_Server, path, separator);
}

void TavrinPopUp::loadDataFromTextString(std::string_view text, const platform::Value& separator) {
  menudata::loadTextString(m_Data, m_Settings.tags, text, separator);
}

void TavrinPopUp::insertJS() const { writeMenuPart(&output::insertJS); }

void TavrinPopUp::insertMenu() const { writeMenuPart(&output::insertMenu); }

void TavrinPopUp::writeMenuPart(void (*writer)(const output::OutputContext&)) const {
  if (!m_Data.document) platform::addPageDetail("no menu loaded");
  // A call that wrote nothing may have been turned away by the browser gate;
  // the note is for that case alone. Only the host's own objects are asked, so
  // a page's own response or request sees no extra calls.
  auto* response = dynamic_cast<platform::Response*>(m_Response.get());
  const std::uint64_t writesBefore = response != nullptr ? response->writeCount() : 0;
  writer(outputContext());
  if (response == nullptr || response->writeCount() != writesBefore) return;
  const auto* request = dynamic_cast<const platform::Request*>(m_Request.get());
  if (request == nullptr || output::passesBrowserGate(m_Request)) return;
  const std::string userAgent = request->serverVariable("HTTP_USER_AGENT");
  platform::addPageNote(
      "No menu written: the menu is written only for Internet Explorer on Windows, a user agent "
      "holding \"Win\" and \"MSIE\", and this one is " +
          platform::quotedExcerpt(userAgent, 80),
      platform::PageDiagnostics::Topic::BrowserGate);
}

output::OutputContext TavrinPopUp::outputContext() const {
  return {m_Request, m_Response, m_Settings.output, m_Settings.classNames, m_Settings.tags, m_Data.document};
}

}  // namespace tavrin::component
