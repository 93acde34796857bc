<%@ CodePage=65001 %><%
Option Explicit
Dim pageTitle, section
pageTitle = "Service"
section = "Service"
%><!-- #include file="shared/header.inc" -->
<h1>Service</h1>
<p>Opening hours: <%= FormatNumber(9, 0) %> to <%= FormatNumber(17, 0) %>, Monday to Saturday.</p>
</body>
</html>
