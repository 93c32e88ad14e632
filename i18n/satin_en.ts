<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="en" sourcelanguage="ja">
<context>
    <name>CAAStatic</name>
    <message>
        <source>CPictureの生成に失敗しました</source>
        <translation>The display&apos;s picture could not be created.</translation>
    </message>
</context>
<context>
    <name>CAAStaticWidget</name>
    <message>
        <source>描画文字</source>
        <translation>Rendered text</translation>
    </message>
</context>
<context>
    <name>CAxisPanel</name>
    <message>
        <source>可変軸</source>
        <translation>Variable Axes</translation>
    </message>
    <message>
        <source>スタイルの値に戻す(&amp;R)</source>
        <translation>&amp;Reset to the Style&apos;s Values</translation>
    </message>
    <message>
        <source>閉じる(&amp;C)</source>
        <translation>&amp;Close</translation>
    </message>
    <message>
        <source>%1 から %2 まで、既定値 %3</source>
        <translation>%1 to %2, default %3</translation>
    </message>
    <message>
        <source>%1 の値</source>
        <translation>%1 value</translation>
    </message>
    <message>
        <source>%1 は可変フォントではありません。</source>
        <translation>%1 is not a variable font.</translation>
    </message>
    <message>
        <source>%1 本の軸のうち最初の %2 本です。</source>
        <translation>The first %2 of %1 axes.</translation>
    </message>
</context>
<context>
    <name>CCellMagnifier</name>
    <message>
        <source>セルの上にマウスを置くと、同じ位置をすべてのモードで並べて拡大します。</source>
        <translation>Point at a cell to see the same spot magnified in every mode side by side.</translation>
    </message>
    <message>
        <source>全モードの拡大</source>
        <translation>Every mode magnified</translation>
    </message>
    <message>
        <source>理想</source>
        <translation>Ideal</translation>
    </message>
</context>
<context>
    <name>CCompareView</name>
    <message>
        <source>比較表示</source>
        <translation>Compare Modes</translation>
    </message>
    <message>
        <source>サイズ(&amp;S)</source>
        <translation>&amp;Sizes</translation>
    </message>
    <message>
        <source>6 から 72 までのポイント数をカンマで区切って (%1 個まで)。Enter で描画します。</source>
        <translation>Sizes in points from 6 to 72, separated by commas (at most %1). Enter draws them.</translation>
    </message>
    <message>
        <source>描画中...</source>
        <translation>Drawing...</translation>
    </message>
    <message>
        <source>サイズは 6 から 72 までの整数をカンマで区切って、%1 個まで入力してください。</source>
        <translation>Enter the sizes as whole numbers from 6 to 72, separated by commas, at most %1.</translation>
    </message>
    <message>
        <source>表が大きすぎます (%1 x %2 ピクセル)。サイズを減らすか、1 行目を短くしてください。</source>
        <translation>The sheet is too large (%1 x %2 pixels). Give fewer sizes or shorten the first line.</translation>
    </message>
    <message>
        <source>表の画像を作れませんでした。</source>
        <translation>The sheet&apos;s image could not be made.</translation>
    </message>
    <message>
        <source>描画中... %1 / %2</source>
        <translation>Drawing... %1 / %2</translation>
    </message>
    <message>
        <source>拡大(&amp;Z)</source>
        <translation>&amp;Zoom</translation>
    </message>
    <message>
        <source>セルの表示の倍率。Ctrl+ホイール、Ctrl++ / Ctrl+- でも変わります。</source>
        <translation>How much the cells are magnified. Ctrl+wheel and Ctrl++ / Ctrl+- change it too.</translation>
    </message>
    <message>
        <source>表示(&amp;D)</source>
        <translation>&amp;Picture</translation>
    </message>
    <message>
        <source>描画</source>
        <translation>Rendering</translation>
    </message>
    <message>
        <source>理想との差</source>
        <translation>Difference from the ideal</translation>
    </message>
    <message>
        <source>行との差</source>
        <translation>Difference from a row</translation>
    </message>
    <message>
        <source>基準の行(&amp;R)</source>
        <translation>&amp;Reference row</translation>
    </message>
    <message>
        <source>輪郭(&amp;O)</source>
        <translation>&amp;Outlines</translation>
    </message>
    <message>
        <source>描画時間(&amp;T)</source>
        <translation>&amp;Times</translation>
    </message>
    <message>
        <source>各セルの描画にかかった時間: 初回 / 2 回目 (フォントとグリフを作った後)。</source>
        <translation>The time each cell took to draw: the first time / the second (its fonts and glyphs made).</translation>
    </message>
    <message>
        <source>赤: 濃すぎる&#x3000;青: 薄すぎる</source>
        <translation>Red: too dark  Blue: too light</translation>
    </message>
</context>
<context>
    <name>CFontCombo</name>
    <message>
        <source>*ストロークフォント*</source>
        <translation>*Stroke Font*</translation>
    </message>
</context>
<context>
    <name>CFontFileOpener</name>
    <message>
        <source>フォントファイルを開く</source>
        <translation>Open Font Files</translation>
    </message>
    <message>
        <source>フォントファイル</source>
        <translation>Font files</translation>
    </message>
    <message>
        <source>すべてのファイル</source>
        <translation>All files</translation>
    </message>
    <message>
        <source>フォントファイルを開く...(&amp;F)</source>
        <translation>Open &amp;Font File...</translation>
    </message>
    <message>
        <source>フォントファイルを開けませんでした。
%1
%2</source>
        <translation>The font file could not be opened.
%1
%2</translation>
    </message>
    <message>
        <source>ファイルがありません。</source>
        <translation>The file does not exist.</translation>
    </message>
    <message>
        <source>フォルダーです。フォントファイルではありません。</source>
        <translation>It is a folder, not a font file.</translation>
    </message>
    <message>
        <source>通常のファイルではありません。</source>
        <translation>It is not a regular file.</translation>
    </message>
    <message>
        <source>ファイルを読み込めません。</source>
        <translation>The file cannot be read.</translation>
    </message>
    <message>
        <source>ファイルを読み込めません: %1</source>
        <translation>The file cannot be read: %1</translation>
    </message>
    <message>
        <source>ファイルが空です。</source>
        <translation>The file is empty.</translation>
    </message>
    <message>
        <source>ファイルが大きすぎます (%1 MiB まで)。</source>
        <translation>The file is too large (%1 MiB at most).</translation>
    </message>
    <message>
        <source>フォントファイルではありません。</source>
        <translation>It is not a font file.</translation>
    </message>
    <message>
        <source>フォントが壊れているか、途中で切れています。</source>
        <translation>The font is damaged or cut short.</translation>
    </message>
    <message>
        <source>ビットマップだけのフォントで、アウトラインがありません。</source>
        <translation>It is a bitmap-only font, without outlines.</translation>
    </message>
    <message>
        <source>Unicode の文字を引ける文字マップがありません。</source>
        <translation>It has no character map for Unicode.</translation>
    </message>
    <message>
        <source>フォントにファミリー名がありません。</source>
        <translation>The font has no family name.</translation>
    </message>
    <message>
        <source>フォントを読む FreeType を起動できません。</source>
        <translation>FreeType, which reads the fonts, cannot be started.</translation>
    </message>
    <message>
        <source>Error Info</source>
        <translation>Error</translation>
    </message>
    <message>
        <source>フォントコレクションの書体が多すぎます (%1 個まで)。</source>
        <translation>The collection holds too many faces (%1 at most).</translation>
    </message>
    <message>
        <source>フォントが壊れています。%1 テーブルがグリフの数に足りません。</source>
        <translation>The font is damaged: its %1 table is too short for its glyphs.</translation>
    </message>
    <message>
        <source>%1 フォントです。開けるのは TrueType、OpenType、WOFF のフォントだけです。</source>
        <translation>It is a %1 font. Only TrueType, OpenType and WOFF fonts can be opened.</translation>
    </message>
    <message>
        <source>%1 を読み込み直しました。</source>
        <translation>Reloaded %1.</translation>
    </message>
    <message>
        <source>%1 を読み込み直せません: %2 前の版で描画しています。</source>
        <translation>Cannot reload %1: %2 The last good version is drawn.</translation>
    </message>
</context>
<context>
    <name>CFreeTypePanel</name>
    <message>
        <source>FreeType の設定</source>
        <translation>FreeType Settings</translation>
    </message>
    <message>
        <source>各モードの既定</source>
        <translation>Each mode&apos;s own</translation>
    </message>
    <message>
        <source>なし</source>
        <translation>None</translation>
    </message>
    <message>
        <source>ライト</source>
        <translation>Light</translation>
    </message>
    <message>
        <source>フォントのヒンター</source>
        <translation>The font&apos;s own hinter</translation>
    </message>
    <message>
        <source>オートヒンター</source>
        <translation>Auto-hinter</translation>
    </message>
    <message>
        <source>RGB</source>
        <translation>RGB</translation>
    </message>
    <message>
        <source>BGR</source>
        <translation>BGR</translation>
    </message>
    <message>
        <source>縦 RGB</source>
        <translation>Vertical RGB</translation>
    </message>
    <message>
        <source>縦 BGR</source>
        <translation>Vertical BGR</translation>
    </message>
    <message>
        <source>既定</source>
        <translation>Default</translation>
    </message>
    <message>
        <source>レガシー</source>
        <translation>Legacy</translation>
    </message>
    <message>
        <source>ガンマ (1/100)(&amp;G)</source>
        <translation>&amp;Gamma (hundredths)</translation>
    </message>
    <message>
        <source>ステムダークニング(&amp;J)</source>
        <translation>&amp;Stem darkening</translation>
    </message>
    <message>
        <source>ヒンティング(&amp;I)</source>
        <translation>Hi&amp;nting</translation>
    </message>
    <message>
        <source>LCD の並び(&amp;X)</source>
        <translation>Subpi&amp;xel order (LCD)</translation>
    </message>
    <message>
        <source>LCD フィルター(&amp;U)</source>
        <translation>LCD f&amp;ilter</translation>
    </message>
</context>
<context>
    <name>CPictureMenu</name>
    <message>
        <source>コピー(&amp;C)</source>
        <translation>&amp;Copy</translation>
    </message>
    <message>
        <source>画像として保存...(&amp;S)</source>
        <translation>&amp;Save Image As...</translation>
    </message>
    <message>
        <source>画像を保存できませんでした。
%1
%2</source>
        <translation>The image could not be saved.
%1
%2</translation>
    </message>
    <message>
        <source>Error Info</source>
        <translation>Error</translation>
    </message>
    <message>
        <source>画像として保存</source>
        <translation>Save Image As</translation>
    </message>
    <message>
        <source>PNG 画像 (*.png)</source>
        <translation>PNG images (*.png)</translation>
    </message>
</context>
<context>
    <name>CSheetWidget</name>
    <message>
        <source>比較表示</source>
        <translation>Mode comparison sheet</translation>
    </message>
</context>
<context>
    <name>CVelourDlg</name>
    <message>
        <source>option file(*.dat)</source>
        <translation>Option files (*.dat)</translation>
    </message>
    <message>
        <source>ブレンド	(%1%)</source>
        <translation>B&amp;lend	(%1%)</translation>
    </message>
    <message>
        <source>ストロークフォント</source>
        <translation>Stroke Font</translation>
    </message>
    <message>
        <source>%1 (描画文字をダブルクリックすると WaterProof を作成します)</source>
        <translation>%1 (double-click the text to open the WaterProof view)</translation>
    </message>
    <message>
        <source>ブレンド	(%1%)	</source>
        <translation>B&amp;lend	(%1%)	</translation>
    </message>
    <message>
        <source>Error Info</source>
        <translation>Error</translation>
    </message>
    <message>
        <source>オプションファイルを保存できませんでした。
%1
%2</source>
        <translation>The option file could not be saved.
%1
%2</translation>
    </message>
    <message>
        <source>指定されたフォントサイズが範囲を超えています</source>
        <translation>The font size must be from 6 to 72 points.</translation>
    </message>
    <message>
        <source>テキスト(CTRL+ENTERで改行です、ENTERのみは表示を変更します。) (&amp;E)</source>
        <translation>T&amp;ext (Ctrl+Enter for a new line, Enter alone updates the display)</translation>
    </message>
    <message>
        <source>読込(&amp;O)</source>
        <translation>L&amp;oad...</translation>
    </message>
    <message>
        <source>保存(&amp;S)</source>
        <translation>&amp;Save...</translation>
    </message>
    <message>
        <source>Default(&amp;D)</source>
        <translation>&amp;Default</translation>
    </message>
    <message>
        <source>フォント名(&amp;F)</source>
        <translation>&amp;Font</translation>
    </message>
    <message>
        <source>フォントサイズ(&amp;L)</source>
        <translation>Si&amp;ze</translation>
    </message>
    <message>
        <source>文字色(&amp;T)</source>
        <translation>&amp;Text color</translation>
    </message>
    <message>
        <source>背景色(&amp;B)</source>
        <translation>&amp;Background</translation>
    </message>
    <message>
        <source>アンチエリアス種類(&amp;A)</source>
        <translation>T&amp;ype</translation>
    </message>
    <message>
        <source>アンチエリアスレベル(&amp;N)</source>
        <translation>T&amp;hreshold</translation>
    </message>
    <message>
        <source>レンジタイプ(&amp;R)</source>
        <translation>&amp;Range</translation>
    </message>
    <message>
        <source>ｵｰﾊﾞｰｻﾝﾌﾟﾘﾝｸﾞ倍数(&amp;M)</source>
        <translation>Oversa&amp;mpling</translation>
    </message>
    <message>
        <source>ブレンド(&amp;B)</source>
        <translation>B&amp;lend</translation>
    </message>
    <message>
        <source>StrokeFontラインレベル(&amp;K)</source>
        <translation>Stro&amp;ke width</translation>
    </message>
    <message>
        <source>アンチエイリアスモード(&amp;P)</source>
        <translation>Use &amp;anti-aliasing</translation>
    </message>
    <message>
        <source>Windows最適化処理(&amp;W)</source>
        <translation>Off-screen dra&amp;wing</translation>
    </message>
    <message>
        <source>ｵﾌﾟｼｮﾝﾌｧｲﾙ関連</source>
        <translation>Option file</translation>
    </message>
    <message>
        <source>TrueType/Stroke Font&#x3000;(描画文字をダブルクリックすると WaterProof を作成します)</source>
        <translation>TrueType/Stroke Font (double-click the text to open the WaterProof view)</translation>
    </message>
    <message>
        <source>アンチエイリアス関連</source>
        <translation>Anti-aliasing</translation>
    </message>
    <message>
        <source>フォント/色関連</source>
        <translation>Font and colors</translation>
    </message>
    <message>
        <source>クリア(&amp;C)</source>
        <translation>&amp;Clear</translation>
    </message>
    <message>
        <source>確認(&amp;V)</source>
        <translation>&amp;Update</translation>
    </message>
    <message>
        <source>２倍</source>
        <translation>2x</translation>
    </message>
    <message>
        <source>４倍</source>
        <translation>4x</translation>
    </message>
    <message>
        <source>８倍</source>
        <translation>8x</translation>
    </message>
    <message>
        <source>16倍</source>
        <translation>16x</translation>
    </message>
    <message>
        <source>32倍</source>
        <translation>32x</translation>
    </message>
    <message>
        <source>64倍</source>
        <translation>64x</translation>
    </message>
    <message>
        <source>比較表示...(&amp;H)</source>
        <translation>Co&amp;mpare Modes...</translation>
    </message>
    <message>
        <source>FreeType のヒンティング、ガンマ、LCD の設定: Ctrl+T</source>
        <translation>FreeType&apos;s hinting, gamma and LCD settings: Ctrl+T</translation>
    </message>
    <message>
        <source>FreeType の設定...</source>
        <translation>FreeType Settings...</translation>
    </message>
    <message>
        <source>FreeType グレー</source>
        <translation>FreeType gray</translation>
    </message>
    <message>
        <source>FreeType LCD</source>
        <translation>FreeType LCD</translation>
    </message>
    <message>
        <source>標準</source>
        <translation>Fit</translation>
    </message>
    <message>
        <source>拡大表示の倍率。標準は 8 x 20 ピクセルを拡大表示いっぱいに引き伸ばします。Ctrl+ホイール、Ctrl++ / Ctrl+- でも変わります。</source>
        <translation>The magnified view&apos;s zoom. Fit stretches 8 x 20 pixels over the whole view. Ctrl+wheel and Ctrl++ / Ctrl+- change it too.</translation>
    </message>
    <message>
        <source>拡大(&amp;Z)</source>
        <translation>Ma&amp;gnify</translation>
    </message>
    <message>
        <source>輪郭(&amp;U)</source>
        <translation>Outli&amp;ne</translation>
    </message>
    <message>
        <source>状態</source>
        <translation>Status</translation>
    </message>
    <message>
        <source>既定</source>
        <translation>Default</translation>
    </message>
    <message>
        <source>%1 個のスタイルのうち最初の %2 個です。</source>
        <translation>The first %2 of %1 styles.</translation>
    </message>
    <message>
        <source>スタイル(&amp;I)</source>
        <translation>Style (&amp;I)</translation>
    </message>
    <message>
        <source>軸...(&amp;X)</source>
        <translation>A&amp;xes...</translation>
    </message>
    <message>
        <source>組版(&amp;G)</source>
        <translation>Sha&amp;ping</translation>
    </message>
</context>
<context>
    <name>CZelkDemoDlg</name>
    <message>
        <source>表示開始フォントサイズ(&amp;L)</source>
        <translation>&amp;Starting size</translation>
    </message>
    <message>
        <source>閉じる(&amp;C)</source>
        <translation>&amp;Close</translation>
    </message>
    <message>
        <source>WaterProof (ストロークフォント View)</source>
        <translation>WaterProof (Stroke Font View)</translation>
    </message>
    <message>
        <source>指定されたフォントサイズが範囲を超えています</source>
        <translation>The font size must be from 6 to 72 points.</translation>
    </message>
    <message>
        <source>Error Info</source>
        <translation>Error</translation>
    </message>
    <message>
        <source>WaterProof のスクロール</source>
        <translation>WaterProof scrolling</translation>
    </message>
    <message>
        <source>WaterProof の倍率。Ctrl+ホイール、Ctrl++ / Ctrl+- でも変わります。</source>
        <translation>How much the WaterProof view is magnified. Ctrl+wheel and Ctrl++ / Ctrl+- change it too.</translation>
    </message>
    <message>
        <source>拡大(&amp;Z)</source>
        <translation>&amp;Zoom</translation>
    </message>
</context>
<context>
    <name>CZoomBox</name>
    <message>
        <source>倍</source>
        <translation>x</translation>
    </message>
</context>
<context>
    <name>CZoomStatic</name>
    <message>
        <source>拡大表示</source>
        <translation>Magnified view</translation>
    </message>
</context>
</TS>
