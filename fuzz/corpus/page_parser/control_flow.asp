<%
' The site's menu in the visitor's language, and the list of sections with the current one marked.

' One fixed menu file per language: the file name never comes from the request itself.
Function MenuFileFor(language)
  Select Case LCase(language)
    Case "fr", "fr-fr", "fr-be"
      MenuFileFor = "/menus/fr.xml"
    Case "de"
      MenuFileFor = "/menus/de.xml"  ' not translated yet: the page falls back to English
    Case Else
      MenuFileFor = "/menus/en.xml"
  End Select
End Function

Sub WriteMenu(language)
  Dim menu
  Set menu = Server.CreateObject("Tavrin.TavrinPopUp")
  menu.name = "siteMenu"
  menu.JsPath = "."
  menu.MenuPadding = 4
  menu.PopupPadding = 4
  menu.PopupLostFocusTimeout = 600
  On Error Resume Next
  menu.loadDataFromXMLFile MenuFileFor(language)
  If Err.Number <> 0 Then
    Response.Write "<!-- " & Server.HTMLEncode(Trim(Err.Description)) & "; the English menu instead -->" & vbCrLf
    Err.Clear
    menu.loadDataFromXMLFile "/menus/en.xml"
  End If
  On Error GoTo 0
  menu.insertJS
  menu.insertMenu
End Sub

Sub WriteSections(current)
  Dim sections, pages, i
  sections = Array("Home", "Products", "Service")
  pages = Array("default.asp", "products.asp", "service.asp")
  Response.Write "<ul class=""sections"">" & vbCrLf
  For i = 0 To UBound(sections)
    If sections(i) = current Then
      Response.Write "<li><a href=""" & pages(i) & """ aria-current=""page"">" & sections(i) & "</a></li>" & vbCrLf
    Else
      Response.Write "<li><a href=""" & pages(i) & """>" & sections(i) & "</a></li>" & vbCrLf
    End If
  Next
  Response.Write "</ul>" & vbCrLf
End Sub
%>
