<?php
// examples/site/products.asp with its shared header, the same bytes from the same menu files.
require __DIR__ . '/tavrin_menu.php';

function menuFileFor(string $language): string
{
    return match (strtolower($language)) {
        'fr', 'fr-fr', 'fr-be' => '/menus/fr.xml',
        default => '/menus/en.xml',
    };
}

function sections(string $current): string
{
    $out = "<ul class=\"sections\">\r\n";
    foreach (['Home' => 'default.asp', 'Products' => 'products.asp', 'Service' => 'service.asp'] as $section => $page) {
        $mark = $section === $current ? ' aria-current="page"' : '';
        $out .= "<li><a href=\"$page\"$mark>$section</a></li>\r\n";
    }
    return $out . "</ul>\r\n";
}

$language = $_GET['lang'] ?? '';
$file = menuFileFor($language);
$menu = new TavrinMenu(['name' => 'siteMenu', 'jsPath' => '.', 'menuPadding' => 4, 'popupPadding' => 4,
    'popupLostFocusTimeout' => 600]);
$menu->loadXmlFile($_SERVER['TAVRIN_SITE'] . $file);
$pageLanguage = $file === '/menus/fr.xml' ? 'fr' : 'en';
$description = htmlspecialchars('The products of the Tavrin example site, with a menu in English or French.');
$title = htmlspecialchars('Products');
$sections = sections('Products');
header('Content-Type: text/html; charset=utf-8');
echo <<<PAGE


<!DOCTYPE html>
<html lang="$pageLanguage">
<head>
<meta charset="utf-8">
<meta name="viewport" content="width=device-width, initial-scale=1">
<meta name="description" content="$description">
<title>$title - Tavrin example site</title>
<link rel="icon" href="favicon.svg" type="image/svg+xml">
<link rel="stylesheet" href="TavrinPopUp.css">
<style>
  /* The section links are targets of 24 px at least, apart from each other */
  ul.sections { display: flex; gap: 8px; padding: 0; list-style: none; }
  ul.sections a { display: inline-block; min-height: 24px; padding: 4px 8px; }
</style>
</head>
<body>
<nav>
{$menu->insertJS()}{$menu->insertMenu()}
</nav>
<main>
$sections

<h1>Products</h1>
<p>Add <code>?lang=fr</code> to read the menu in French.</p>
</main>
</body>
</html>

PAGE;
