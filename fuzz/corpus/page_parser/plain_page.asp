<%@ CodePage=65001 %><%
Option Explicit
Dim menu
' The page host binds the component to this page (OnStartPage) as it creates it.
Set menu = Server.CreateObject("Tavrin.TavrinPopUp")
menu.name = "siteMenu"
' The client script and stylesheet lie beside the rendered page.
menu.JsPath = "."
menu.MenuPadding = 4
menu.PopupPadding = 4
menu.PopupLostFocusTimeout = 600
menu.loadDataFromXMLFile "/menu.xml"
%>
<!DOCTYPE html>
<html>
<head>
<meta charset="utf-8">
<title>Tavrin example site</title>
<link rel="stylesheet" href="TavrinPopUp.css">
</head>
<body>
<% menu.insertJS %>
<% menu.insertMenu %>
<h1>Tavrin example site</h1>
<p>Point at a menu folder to open its popup, or use the arrow keys once the bar has the focus.</p>
</body>
</html>
