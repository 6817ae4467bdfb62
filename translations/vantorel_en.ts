<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="en" sourcelanguage="ja">
<context>
    <name>Application</name>
    <message>
        <source>不明なエラーです</source>
        <translation>Unknown error</translation>
    </message>
</context>
<context>
    <name>DesktopModalUi</name>
    <message>
        <source>はい(&amp;Y)</source>
        <translation>&amp;Yes</translation>
    </message>
    <message>
        <source>いいえ(&amp;N)</source>
        <translation>&amp;No</translation>
    </message>
</context>
<context>
    <name>DrawingSurface</name>
    <message>
        <source>%1 を作成できません</source>
        <translation>Cannot create the %1</translation>
    </message>
    <message>
        <source>サーフェース</source>
        <translation>drawing surface</translation>
    </message>
</context>
<context>
    <name>GameRules</name>
    <message>
        <source>Vantorel - 過去最高%1ﾀｲﾌﾟ</source>
        <translation>Vantorel - best %1 typed</translation>
    </message>
    <message>
        <source>Vantorel - 過去最高%1当てた</source>
        <translation>Vantorel - best %1 hit</translation>
    </message>
    <message>
        <source>残り %1 秒     %2 タイプ</source>
        <translation>%1 s left     %2 typed</translation>
    </message>
    <message>
        <source>残り %1 秒     %2 当てた</source>
        <translation>%1 s left     %2 hit</translation>
    </message>
    <message>
        <source>本当に初期化しますか？</source>
        <translation>Do you really want to reset the best record?</translation>
    </message>
    <message>
        <source>確認</source>
        <translation>Confirm</translation>
    </message>
    <message>
        <source>Vantorel - 苦手練習</source>
        <translation>Vantorel - practice</translation>
    </message>
    <message>
        <source>成績を読んでいます…</source>
        <translation>Reading your results…</translation>
    </message>
    <message>
        <source>苦手多め スペースで開始</source>
        <translation>Weak letters more: Space</translation>
    </message>
    <message>
        <source>成績なし 均等 スペースで開始</source>
        <translation>No results, even: Space</translation>
    </message>
    <message>
        <source>成績読めず 均等 スペースで開始</source>
        <translation>Unreadable, even: Space</translation>
    </message>
</context>
<context>
    <name>History</name>
    <message>
        <source>ほかの Vantorel が使用中です</source>
        <translation>Another copy of Vantorel is using it</translation>
    </message>
    <message>
        <source>ﾃﾞｨｽｸがいっぱいです</source>
        <translation>Disk full</translation>
    </message>
    <message>
        <source>ﾌｧｲﾙへのｱｸｾｽが拒否されました</source>
        <translation>File access denied</translation>
    </message>
    <message>
        <source>ﾃﾞｨｽｸが読み込み専用です</source>
        <translation>The disk is read-only</translation>
    </message>
    <message>
        <source>同じ名前のﾌｫﾙﾀﾞがあります</source>
        <translation>A folder has that name</translation>
    </message>
    <message>
        <source>通常のﾌｧｲﾙではありません</source>
        <translation>Not a regular file</translation>
    </message>
    <message>
        <source>%1 が通常のﾌｧｲﾙではありません</source>
        <translation>%1 is not a regular file</translation>
    </message>
    <message>
        <source>ﾌｫﾙﾀﾞが見つかりません</source>
        <translation>Folder not found</translation>
    </message>
    <message>
        <source>ﾌｧｲﾙが見つかりません</source>
        <translation>File not found</translation>
    </message>
    <message>
        <source>中断された書き込みを元に戻せません: ﾌｫﾙﾀﾞに書き込めません</source>
        <translation>Cannot undo an interrupted write: the folder is not writable</translation>
    </message>
    <message>
        <source>ﾃﾞｨｽｸから読み込めません</source>
        <translation>Cannot read from the disk</translation>
    </message>
    <message>
        <source>ﾃﾞｨｽｸに書き込めません</source>
        <translation>Cannot write to the disk</translation>
    </message>
    <message>
        <source>ﾌｧｲﾙをﾛｯｸできません</source>
        <translation>Cannot lock the file</translation>
    </message>
    <message>
        <source>開いているﾌｧｲﾙが多すぎます</source>
        <translation>Too many open files</translation>
    </message>
    <message>
        <source>ﾌｧｲﾙが大きすぎます</source>
        <translation>File too large</translation>
    </message>
    <message>
        <source>終了するので中断しました</source>
        <translation>Stopped as the game closes</translation>
    </message>
    <message>
        <source>SQLite のﾄﾞﾗｲﾊﾞがありません</source>
        <translation>No SQLite driver</translation>
    </message>
    <message>
        <source>ﾒﾓﾘが足りません</source>
        <translation>Out of memory</translation>
    </message>
    <message>
        <source>SQLite が処理できませんでした</source>
        <translation>SQLite could not process it</translation>
    </message>
    <message>
        <source>%1 に成績を書き込めません: %2</source>
        <translation>Cannot write the results to %1: %2</translation>
    </message>
    <message>
        <source>%1 から成績を読み込めません: %2</source>
        <translation>Cannot read the results from %1: %2</translation>
    </message>
    <message>
        <source>%1 は新しい版の Vantorel のものなので %2 として残し、新しく始めました</source>
        <translation>%1 is from a newer version of Vantorel: kept as %2, and a new history started</translation>
    </message>
    <message>
        <source>%1 は壊れていたので %2 として残し、新しく始めました</source>
        <translation>%1 was damaged: kept as %2, and a new history started</translation>
    </message>
    <message>
        <source>%1 は壊れていますが、別の名前にできません: %2</source>
        <translation>%1 is damaged but cannot be renamed: %2</translation>
    </message>
    <message>
        <source>%1 に成績を書き込めません: ﾒﾓﾘが足りません</source>
        <translation>Cannot write the results to %1: Out of memory</translation>
    </message>
</context>
<context>
    <name>InOutError</name>
    <message>
        <source>ﾌｧｲﾙが見つかりません</source>
        <translation>File not found</translation>
    </message>
    <message>
        <source>不正なﾌｧｲﾙ名です</source>
        <translation>Invalid file name</translation>
    </message>
    <message>
        <source>ｵｰﾌﾟﾝしたﾌｧｲﾙが多すぎます</source>
        <translation>Too many open files</translation>
    </message>
    <message>
        <source>ﾌｧｲﾙへのｱｸｾｽが拒否されました</source>
        <translation>File access denied</translation>
    </message>
    <message>
        <source>ﾌｧｲﾙの末尾以降を読み込みました</source>
        <translation>Read beyond the end of the file</translation>
    </message>
    <message>
        <source>ﾃﾞｨｽｸがいっぱいです</source>
        <translation>Disk full</translation>
    </message>
    <message>
        <source>入力値が数値ではありません</source>
        <translation>Invalid numeric input</translation>
    </message>
    <message>
        <source>I/O ｴﾗｰ (%1)</source>
        <translation>I/O error (%1)</translation>
    </message>
</context>
<context>
    <name>IniPlacementStore</name>
    <message>
        <source>%1 に書き込めません</source>
        <translation>Cannot write %1</translation>
    </message>
</context>
<context>
    <name>Picture</name>
    <message>
        <source>画像 &apos;%1&apos; の画素が足りません</source>
        <translation>Picture &apos;%1&apos; has too few pixels</translation>
    </message>
</context>
<context>
    <name>PictureList</name>
    <message>
        <source>画像 &apos;%1&apos; が見つかりません</source>
        <translation>Picture &apos;%1&apos; not found</translation>
    </message>
</context>
<context>
    <name>ReadmeText</name>
    <message>
        <source>CP932 の文字を変換できません (iconv)</source>
        <translation>Cannot convert CP932 characters (iconv)</translation>
    </message>
    <message>
        <source>RichEdit での行の挿入ｴﾗｰ</source>
        <translation>Too much text: no more lines fit in the view</translation>
    </message>
</context>
<context>
    <name>ResultsWindow</name>
    <message>
        <source>打てるかな</source>
        <translation>Typing</translation>
    </message>
    <message>
        <source>当てられるかな</source>
        <translation>Hitting</translation>
    </message>
    <message>
        <source>ゲームごとの結果</source>
        <translation>Count of each game</translation>
    </message>
    <message>
        <source>何ゲーム目</source>
        <translation>Game number</translation>
    </message>
    <message>
        <source>最高</source>
        <translation>Best</translation>
    </message>
    <message>
        <source>ほかの文字</source>
        <translation>Other letters</translation>
    </message>
    <message>
        <source>苦手:</source>
        <translation>Weakest:</translation>
    </message>
    <message>
        <source> なし</source>
        <translation> none</translation>
    </message>
    <message numerus="yes">
        <source>%1 (最近の%nゲーム)</source>
        <translation>
            <numerusform>%1 (last game)</numerusform>
            <numerusform>%1 (last %n games)</numerusform>
        </translation>
    </message>
    <message>
        <source>苦手練習</source>
        <translation>Practice</translation>
    </message>
</context>
<context>
    <name>SoundList</name>
    <message>
        <source>Wave &apos;%1&apos; が見つかりません</source>
        <translation>Sound &apos;%1&apos; not found</translation>
    </message>
</context>
<context>
    <name>vantorel::AboutBox</name>
    <message>
        <source>Vantorelのﾊﾞｰｼﾞｮﾝ情報</source>
        <translation>About Vantorel</translation>
    </message>
    <message>
        <source>タイピング練習ゲーム</source>
        <translation>A typing practice game</translation>
    </message>
</context>
<context>
    <name>vantorel::MainWindow</name>
    <message>
        <source>スペースを押すと始まります</source>
        <translation>Press Space to start</translation>
    </message>
    <message>
        <source>タッチタイピングゲーム</source>
        <translation>Touch Typing Game</translation>
    </message>
    <message>
        <source>ｹﾞｰﾑ(&amp;G)</source>
        <translation>&amp;Game</translation>
    </message>
    <message>
        <source>タイトル画面(&amp;T)</source>
        <translation>&amp;Title screen</translation>
    </message>
    <message>
        <source>どれだけ打てるかな(&amp;U)</source>
        <translation>T&amp;yping game</translation>
    </message>
    <message>
        <source>ｹﾞｰﾑｽﾀｰﾄ(&amp;S)</source>
        <translation>&amp;Start</translation>
    </message>
    <message>
        <source>最高記録初期化(&amp;I)</source>
        <translation>&amp;Reset best record</translation>
    </message>
    <message>
        <source>どれだけ当てられるかな(&amp;A)</source>
        <translation>&amp;Hitting game</translation>
    </message>
    <message>
        <source>成績(&amp;R)…</source>
        <translation>&amp;Results…</translation>
    </message>
    <message>
        <source>設定(&amp;S)</source>
        <translation>&amp;Settings</translation>
    </message>
    <message>
        <source>効果音を鳴らす</source>
        <translation>Sound effects</translation>
    </message>
    <message>
        <source>ﾍﾙﾌﾟ(&amp;H)</source>
        <translation>&amp;Help</translation>
    </message>
    <message>
        <source>Readmeを読む(&amp;R)</source>
        <translation>&amp;Read me</translation>
    </message>
    <message>
        <source>ﾊﾞｰｼﾞｮﾝ情報(&amp;A)</source>
        <translation>&amp;About</translation>
    </message>
    <message>
        <source>画面の大きさ(&amp;Z)</source>
        <translation>&amp;Window size</translation>
    </message>
    <message>
        <source>%1倍(&amp;%1)</source>
        <translation>&amp;%1×</translation>
    </message>
    <message>
        <source>全画面表示(&amp;F)</source>
        <translation>&amp;Full screen</translation>
    </message>
    <message>
        <source>苦手練習(&amp;P)</source>
        <translation>&amp;Practice weak letters</translation>
    </message>
</context>
<context>
    <name>vantorel::ReadmeDialog</name>
    <message>
        <source>VantorelのReadme</source>
        <translation>Vantorel Read me</translation>
    </message>
</context>
<context>
    <name>vantorel::ResultsWindow</name>
    <message>
        <source>Vantorelの成績</source>
        <translation>Vantorel - Results</translation>
    </message>
    <message>
        <source>打つまでの時間</source>
        <translation>Time to type</translation>
    </message>
    <message>
        <source>秒</source>
        <translation>s</translation>
    </message>
    <message>
        <source>打たれず</source>
        <translation>Never typed</translation>
    </message>
    <message>
        <source>%1: 平均 %2 秒、%3 回打ちました</source>
        <translation>%1: %2 s on average, typed %3×</translation>
    </message>
    <message>
        <source>%1: %2 回出て、一度も打たれていません</source>
        <translation>%1: on show %2×, never typed</translation>
    </message>
    <message>
        <source>%1: 出ていません</source>
        <translation>%1: not on show</translation>
    </message>
    <message>
        <source>当てた割合</source>
        <translation>Share of drops that hit</translation>
    </message>
    <message>
        <source>%</source>
        <translation>%</translation>
    </message>
    <message>
        <source>当たらず</source>
        <translation>Never hit</translation>
    </message>
    <message>
        <source>%1: %2 %、%3 回落として %4 回当たりました</source>
        <translation>%1: %2 %, dropped %3×, hit %4×</translation>
    </message>
    <message>
        <source>%1: %2 回落として、一度も当たっていません</source>
        <translation>%1: dropped %2×, never hit</translation>
    </message>
    <message>
        <source>%1: %2 回出て、一度も落としていません</source>
        <translation>%1: on show %2×, never dropped</translation>
    </message>
    <message>
        <source>日時</source>
        <translation>Played</translation>
    </message>
    <message>
        <source>ｹﾞｰﾑ</source>
        <translation>Game</translation>
    </message>
    <message>
        <source>結果</source>
        <translation>Count</translation>
    </message>
    <message>
        <source>過去最高</source>
        <translation>Best before</translation>
    </message>
    <message>
        <source>ﾐｽ</source>
        <translation>Wrong keys</translation>
    </message>
    <message>
        <source>最近のゲーム</source>
        <translation>Latest games</translation>
    </message>
    <message>
        <source>%1ﾀｲﾌﾟ</source>
        <translation>%1 typed</translation>
    </message>
    <message>
        <source>%1当てた</source>
        <translation>%1 hit</translation>
    </message>
    <message>
        <source>まだ記録がありません。ゲームを最後まで遊ぶと記録されます</source>
        <translation>No games recorded yet. A game played to its end is recorded</translation>
    </message>
    <message numerus="yes">
        <source>これまでに %n ゲームを記録しました</source>
        <translation>
            <numerusform>%n game recorded so far</numerusform>
            <numerusform>%n games recorded so far</numerusform>
        </translation>
    </message>
    <message>
        <source>その前の 20 ゲームまででは平均 %1 秒</source>
        <translation>the 20 games before: mean %1 s</translation>
    </message>
    <message>
        <source>苦手ですが、挙げるのは 5 文字までです</source>
        <translation>weak too, but only five letters are named</translation>
    </message>
    <message>
        <source>どれだけ打てるかなと苦手練習の最近の 20 ゲーム (バーの上で、その前の 20 ゲームと比べます)</source>
        <translation>the last 20 typing and practice games (hover a bar to compare with the 20 before)</translation>
    </message>
</context>
</TS>
