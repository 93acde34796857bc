<%@ CodePage=65001 %>
<% Option Explicit
Dim menu
Set menu = Server.CreateObject("Tavrin.TavrinPopUp")
menu.name = "mainMenu" : menu.MenuDirection = "VERTICAL"
menu.MenuPadding = -1
menu.loadDataFromTextString "1;Home;/default.asp" & vbCrLf & "1;""Quoted"" item", "|"
Call menu.insertJS()
%>
<html><body><%= "Title: " & Chr(65) %>
<% menu.insertMenu _
   ' a comment after a continuation
%></body></html>
