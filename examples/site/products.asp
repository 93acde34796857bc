<%@ CodePage=65001 %><%
Option Explicit
Dim pageTitle, section
pageTitle = "Products"
section = "Products"
%><!-- #include file="shared/header.inc" -->
<h1>Products</h1>
<p>Add <code>?lang=fr</code> to read the menu in French.</p>
</body>
</html>
