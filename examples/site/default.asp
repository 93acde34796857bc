<%@ Language="VBScript" %><% Option Explicit %>
<!DOCTYPE html>
<html>
<head><meta charset="utf-8"><title>Tavrin example site</title></head>
<body>
<h1>Tavrin example site</h1>
<p>Served for <%= Request.ServerVariables("HTTP_USER_AGENT") %>.</p>
</body>
</html>
