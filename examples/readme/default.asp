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
<html lang="en">
<head>
<meta charset="utf-8">
<meta name="viewport" content="width=device-width, initial-scale=1">
<meta name="description" content="A page with a drop-down menu.">
<title>A page with a menu</title>
<link rel="icon" href="data:,">
<link rel="stylesheet" href="TavrinPopUp.css">
</head>
<body>
<nav>
<% menu.insertJS %>
<% menu.insertMenu %>
</nav>
<main>
<h1>A page with a menu</h1>
</main>
</body>
</html>
