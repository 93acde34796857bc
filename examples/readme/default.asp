<%@ CodePage=65001 %><%
Set menu = Server.CreateObject("Tavrin.TavrinPopUp")
menu.name = "siteMenu"
' The client script and stylesheet lie beside the rendered page.
menu.JsPath = "."
menu.MenuDirection = "HORIZONTAL"
menu.PopupLostFocusTimeout = 600
menu.loadDataFromXMLFile "/menus/main.xml"
%>
<!DOCTYPE html>
<html>
<head>
<meta charset="utf-8">
<title>A page with a menu</title>
<link rel="stylesheet" href="TavrinPopUp.css">
</head>
<body>
<% menu.insertJS %>
<% menu.insertMenu %>
</body>
</html>
