<?php
// The menu component's script block and menu bar, written by PHP from a menu
// XML file read with DOMDocument at every call, as a PHP site would: the
// benchmark's same-work peer of the page host. It writes the bytes the
// component writes for the settings and item fields the example pages use
// (folders, links and disabled items; TITLE, HREF, TARGET, IMG, COMMENT,
// USERDATA; no personal STYLE, icons or page hooks).

const TAVRIN_FIELDS = ['TITLE', 'HREF', 'IMG', 'TARGET', 'COMMENT', 'USERDATA', 'STYLE'];

final class TavrinMenu
{
    private DOMElement $root;

    public function __construct(private array $settings)
    {
        $this->settings += [
            'name' => 'popupMenu1', 'jsPath' => '', 'menuDirection' => 'HORIZONTAL', 'menuPadding' => 0,
            'menuSpacing' => 0, 'menuBorder' => 0, 'menuChildOverLap' => 0, 'menuChildOffset' => 0,
            'popupLostFocusTimeout' => 500, 'popupChildOverLap' => 0, 'popupChildOffset' => 0,
            'popupPadding' => 0, 'popupSpacing' => 0, 'popupBorder' => 0, 'stylePrefix' => '',
        ];
    }

    public function loadXmlFile(string $path): void
    {
        $document = new DOMDocument();
        if (!$document->load($path, LIBXML_NONET)) throw new RuntimeException("$path: not a menu XML file");
        $this->root = $document->documentElement;
    }

    public function insertJS(): string
    {
        $s = $this->settings;
        $n = $s['name'];
        $out = "<SCRIPT language='javascript1.2' src='{$s['jsPath']}/TavrinPopUp.js'>\r\n</SCRIPT>\r\n"
            . "<SCRIPT LANGUAGE='JavaScript1.2'>\r\nvar $n = new TavrinPopup_toc('$n');\r\n"
            . "$n.MenuDirection = '{$s['menuDirection']}';\r\n"
            . "$n.MenuChildOverLap = {$s['menuChildOverLap']};\r\n$n.MenuChildOffset = {$s['menuChildOffset']};\r\n"
            . "$n.PopupLostFocusTimeout = {$s['popupLostFocusTimeout']};\r\n"
            . "$n.PopupChildOverLap = {$s['popupChildOverLap']};\r\n$n.PopupChildOffset = {$s['popupChildOffset']};\r\n"
            . "$n.PopupPadding = {$s['popupPadding']};\r\n$n.PopupSpacing = {$s['popupSpacing']};\r\n"
            . "$n.PopupBorder = {$s['popupBorder']};\r\n$n.clickStart = false;\r\n"
            . "$n.JsEventItemOnMouseover='';\r\n$n.JsEventItemOnClick='';\r\n"
            . "$n.JsEventFolderOnMouseover='';\r\n$n.JsEventFolderOnClick='';\r\n"
            . "$n.StylePrefix='{$s['stylePrefix']}';\r\n\r\n";
        $folder = 0;
        foreach (self::entries($this->root) as $entry) {
            $first = self::firstItem($entry);
            if ($first !== null) $out .= $this->arrays($first, (string) ++$folder);
        }
        return $out . "</SCRIPT>\r\n";
    }

    public function insertMenu(): string
    {
        $s = $this->settings;
        $horizontal = $s['menuDirection'] === 'HORIZONTAL';
        $out = "<TABLE class='Menu' cellPadding='{$s['menuPadding']}' cellSpacing='{$s['menuSpacing']}'"
            . " border='{$s['menuBorder']}' >\r\n" . ($horizontal ? '<TR>' : '');
        $folder = 0;
        foreach (self::entries($this->root) as $entry) {
            $out .= $this->cell($entry, self::firstItem($entry) !== null ? ++$folder : 0);
        }
        return $out . ($horizontal ? '</TR>' : '') . "</TABLE>\r\n";
    }

    // One statement for the list that starts at $first, then one for each folder below it, in pre-order.
    private function arrays(DOMElement $first, string $suffix): string
    {
        $records = [];
        $below = '';
        $position = 0;
        foreach (self::entries($first->parentNode) as $entry) {
            ++$position;
            $fields = self::fields($entry);
            $child = self::firstItem($entry);
            $record = '';
            foreach (TAVRIN_FIELDS as $name) $record .= '"' . self::js($fields[$name] ?? '') . '",';
            $records[] = $record . ($child !== null ? '1' : '0');
            if ($child !== null) $below .= $this->arrays($child, "{$suffix}_$position");
        }
        $leadIn = str_contains($suffix, '_') ? '' : '"","","","","","","","","",';
        return "{$this->settings['name']}.arMenu$suffix = new Array ($leadIn" . implode(',', $records) . ")\r\n" . $below;
    }

    private function cell(DOMElement $entry, int $folder): string
    {
        $n = $this->settings['name'];
        $p = $this->settings['stylePrefix'];
        $f = self::fields($entry);
        $hasLink = array_key_exists('HREF', $f);
        $href = self::js($f['HREF'] ?? '');
        $target = self::js($f['TARGET'] ?? '');
        $status = "self.status='" . ($hasLink ? $href : '') . "'; ";
        $openLink = $hasLink ? "window.open('$href','$target'); " : '';
        if ($folder > 0) {
            $call = "(this, event, '$n', '{$n}_elMenu$folder'); ";
            $class = 'MenuFolder';
            $names = ['MenuFolderIconLeft', 'MenuFolderText', 'MenuFolderIconRight'];
            $click = "MenuFolderOnClickDefault$call$openLink";
            $over = "MenuFolderOnMouseOverDefault$call$status";
            $out = "MenuFolderOnMouseOutDefault$call" . ($hasLink ? '' : "self.status=''; ");
        } elseif ($hasLink) {
            $class = 'MenuItem';
            $names = ['MenuItemIconLeft', 'MenuItemText', 'MenuItemIconRight'];
            $click = self::classSwitch($p . 'MenuItemClick', $p, $names, 'Click', 3) . $openLink;
            $over = "MenuItemOnMouseOverDefault(this,'','','$p','$n');$status";
            $out = self::classSwitch($p . 'MenuItem', $p, $names, '', 0);
        } else {
            $class = 'MenuItemDisable';
            $names = ['MenuItemIconLeftDisable', 'MenuItemTextDisable', 'MenuItemIconRightDisable'];
            $click = self::classSwitch('MenuItemDisable', '', $names, '', 1);
            $over = "MenuItemOnMouseOverDefault(this, 'disable');$status";
            $out = self::classSwitch('MenuItemDisable', '', $names, '', 0);
        }
        $icon = array_key_exists('IMG', $f) ? "<IMG id='area' src = \"" . self::attribute($f['IMG']) . '"></IMG>' : '';
        return '<TD id = "' . ($folder > 0 ? "_elMenu$folder$n" : '') . "\" class = \"$p$class\""
            . ' onClick = "' . self::attribute($click) . '" onMouseOver = "' . self::attribute($over)
            . '" onMouseOut = "' . self::attribute($out) . "\"><TABLE cellSpacing=0 cellPadding=0 width=100%>\r\n"
            . "<TR><TD id='area' width = \"1%\" class = \"$p{$names[0]}\">$icon</TD>"
            . "<TD id='area' width = \"98%\" class =  \"$p{$names[1]}\">" . ($f['TITLE'] ?? '') . '</TD>'
            . "<TD id='area' width = \"1%\" class = \"$p{$names[2]}\" halign = \"right\"valign = \"middle\"></TD>"
            . '</TR></TABLE></TD>';
    }

    private static function classSwitch(string $cell, string $prefix, array $names, string $state, int $spaced): string
    {
        $out = "this.className='$cell';oTD = this.getElementsByTagName('TD');";
        foreach ($names as $i => $name) {
            $out .= "oTD($i).className" . ($i < $spaced ? " = '" : " ='") . "$prefix$name$state';";
        }
        return $out . ' ';
    }

    // The element siblings from the first ITEM child of $parent on, whatever their names.
    private static function entries(DOMNode $parent): Generator
    {
        $node = self::firstItem($parent);
        for (; $node !== null; $node = $node->nextSibling) {
            if ($node instanceof DOMElement) yield $node;
        }
    }

    private static function firstItem(DOMNode $parent): ?DOMElement
    {
        foreach ($parent->childNodes as $child) {
            if ($child instanceof DOMElement && $child->nodeName === 'ITEM') return $child;
        }
        return null;
    }

    // The text of each field's first child element, by name; a missing field has no key.
    private static function fields(DOMElement $entry): array
    {
        $fields = [];
        foreach ($entry->childNodes as $child) {
            if ($child instanceof DOMElement && $child->nodeName !== 'ITEM' && !isset($fields[$child->nodeName])) {
                $fields[$child->nodeName] = $child->textContent;
            }
        }
        return $fields;
    }

    private static function js(string $text): string
    {
        return strtr($text, [
            '\\' => '\\\\', "'" => "\\'", '"' => '\\"', "\r" => '\\r', "\n" => '\\n', "\0" => '\\u0000',
            '</' => '<\\/', '<!--' => '<\\!--', "\u{2028}" => '\\u2028', "\u{2029}" => '\\u2029',
        ]);
    }

    private static function attribute(string $text): string
    {
        return str_replace('"', '&quot;', $text);
    }
}
