<%@ CodePage=65001 %><%
Option Explicit
Dim pageTitle, pageDescription, section
pageTitle = "Products"
pageDescription = "The products of the Tavrin example site, with a menu in English or French."
section = "Products"
%><!-- #include file="shared/header.inc" -->
<h1>Products</h1>
<p>Add <code>?lang=fr</code> to read the menu in French.</p>
</main>
</body>
</html>
