<%@ CodePage=65001 %><%
Option Explicit
Dim pageTitle, pageDescription, section
pageTitle = "Service"
pageDescription = "Opening hours and service of the Tavrin example site."
section = "Service"
%><!-- #include file="shared/header.inc" -->
<h1>Service</h1>
<p>Opening hours: <%= FormatNumber(9, 0) %> to <%= FormatNumber(17, 0) %>, Monday to Saturday.</p>
</main>
</body>
</html>
