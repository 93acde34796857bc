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
<html lang="en">
<head>
<meta charset="utf-8">
<meta name="viewport" content="width=device-width, initial-scale=1">
<meta name="description" content="The Tavrin example site: its products, its service and a drop-down menu of both.">
<title>Tavrin example site</title>
<link rel="icon" href="favicon.svg" type="image/svg+xml">
<link rel="stylesheet" href="TavrinPopUp.css">
</head>
<body>
<nav>
<% menu.insertJS %>
<% menu.insertMenu %>
</nav>
<main>
<h1>Tavrin example site</h1>
<p>Point at a menu folder to open its popup, or use the arrow keys once the bar has the focus.</p>
</main>
</body>
</html>
