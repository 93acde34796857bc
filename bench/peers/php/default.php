<?php
// examples/site/default.asp, the same bytes from the same menu file.
require __DIR__ . '/tavrin_menu.php';

$menu = new TavrinMenu(['name' => 'siteMenu', 'jsPath' => '.', 'menuPadding' => 4, 'popupPadding' => 4,
    'popupLostFocusTimeout' => 600]);
$menu->loadXmlFile($_SERVER['TAVRIN_SITE'] . '/menu.xml');
header('Content-Type: text/html; charset=utf-8');
echo <<<PAGE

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
{$menu->insertJS()}
{$menu->insertMenu()}
</nav>
<main>
<h1>Tavrin example site</h1>
<p>Point at a menu folder to open its popup, or use the arrow keys once the bar has the focus.</p>
</main>
</body>
</html>

PAGE;
