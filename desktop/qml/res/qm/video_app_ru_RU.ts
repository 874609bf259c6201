<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="ru_RU">
<context>
    <name>ArchivePage</name>
    <message>
        <location filename="../../work/wt/i13/desktop/qml/components/ArchivePage.qml" line="58"/>
        <source>Other sources</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location filename="../../work/wt/i13/desktop/qml/components/ArchivePage.qml" line="94"/>
        <source>At most four archive tiles: hide one first.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location filename="../../work/wt/i13/desktop/qml/components/ArchivePage.qml" line="162"/>
        <source>No picture to save: select an archive tile that shows video.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location filename="../../work/wt/i13/desktop/qml/components/ArchivePage.qml" line="175"/>
        <source>The archive player could not start: a server lists no computers.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location filename="../../work/wt/i13/desktop/qml/components/ArchivePage.qml" line="242"/>
        <source>Sources</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location filename="../../work/wt/i13/desktop/qml/components/ArchivePage.qml" line="279"/>
        <source>Starting the archive player…</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location filename="../../work/wt/i13/desktop/qml/components/ArchivePage.qml" line="279"/>
        <source>No archived sources. Open a server first.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location filename="../../work/wt/i13/desktop/qml/components/ArchivePage.qml" line="316"/>
        <source>Snapshot of &quot;%1&quot; saved in %2</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location filename="../../work/wt/i13/desktop/qml/components/ArchivePage.qml" line="324"/>
        <source>Tick cameras in the source list to watch their archive.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location filename="../../work/wt/i13/desktop/qml/components/ArchivePage.qml" line="337"/>
        <source>Previous fragment</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location filename="../../work/wt/i13/desktop/qml/components/ArchivePage.qml" line="338"/>
        <source>Previous frame (Ctrl+Left)</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location filename="../../work/wt/i13/desktop/qml/components/ArchivePage.qml" line="339"/>
        <source>Stop (Space)</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location filename="../../work/wt/i13/desktop/qml/components/ArchivePage.qml" line="339"/>
        <source>Play (Space)</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location filename="../../work/wt/i13/desktop/qml/components/ArchivePage.qml" line="340"/>
        <source>Next frame (Ctrl+Right)</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location filename="../../work/wt/i13/desktop/qml/components/ArchivePage.qml" line="341"/>
        <source>Next fragment</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location filename="../../work/wt/i13/desktop/qml/components/ArchivePage.qml" line="343"/>
        <source>Slower</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location filename="../../work/wt/i13/desktop/qml/components/ArchivePage.qml" line="352"/>
        <source>Faster</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location filename="../../work/wt/i13/desktop/qml/components/ArchivePage.qml" line="361"/>
        <source>Zoom</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location filename="../../work/wt/i13/desktop/qml/components/ArchivePage.qml" line="366"/>
        <source>h</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location filename="../../work/wt/i13/desktop/qml/components/ArchivePage.qml" line="369"/>
        <source>Show %1 hour(s)</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location filename="../../work/wt/i13/desktop/qml/components/ArchivePage.qml" line="373"/>
        <source>Earlier</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location filename="../../work/wt/i13/desktop/qml/components/ArchivePage.qml" line="374"/>
        <source>Later</source>
        <translation type="unfinished"></translation>
    </message>
</context>
<context>
    <name>DevicePanel</name>
    <message>
        <location filename="../../work/wt/i13/desktop/qml/components/DevicePanel.qml" line="53"/>
        <source>★ Favourites</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location filename="../../work/wt/i13/desktop/qml/components/DevicePanel.qml" line="54"/>
        <source>Other devices</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location filename="../../work/wt/i13/desktop/qml/components/DevicePanel.qml" line="90"/>
        <source>The command &quot;%1&quot; was refused by the server.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location filename="../../work/wt/i13/desktop/qml/components/DevicePanel.qml" line="103"/>
        <source>Find a device (Ctrl+F)</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location filename="../../work/wt/i13/desktop/qml/components/DevicePanel.qml" line="113"/>
        <source>Cameras</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location filename="../../work/wt/i13/desktop/qml/components/DevicePanel.qml" line="120"/>
        <source>Microphones</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location filename="../../work/wt/i13/desktop/qml/components/DevicePanel.qml" line="201"/>
        <source>Remove from favourites</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location filename="../../work/wt/i13/desktop/qml/components/DevicePanel.qml" line="201"/>
        <source>Add to favourites</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location filename="../../work/wt/i13/desktop/qml/components/DevicePanel.qml" line="244"/>
        <source>No device matches the filter.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location filename="../../work/wt/i13/desktop/qml/components/DevicePanel.qml" line="245"/>
        <source>No devices. Open a server on the Servers tab.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location filename="../../work/wt/i13/desktop/qml/components/DevicePanel.qml" line="251"/>
        <source>User commands</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location filename="../../work/wt/i13/desktop/qml/components/DevicePanel.qml" line="270"/>
        <source>Refused by the server</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location filename="../../work/wt/i13/desktop/qml/components/DevicePanel.qml" line="270"/>
        <source>Done</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location filename="../../work/wt/i13/desktop/qml/components/DevicePanel.qml" line="270"/>
        <source>Run the command</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location filename="../../work/wt/i13/desktop/qml/components/DevicePanel.qml" line="276"/>
        <source>The command &quot;%1&quot; could not be sent: its server is not open.</source>
        <translation type="unfinished"></translation>
    </message>
</context>
<context>
    <name>JournalPage</name>
    <message>
        <location filename="../../work/wt/i13/desktop/qml/components/JournalPage.qml" line="78"/>
        <source>The journal cannot be read: the computer&apos;s server is not open.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location filename="../../work/wt/i13/desktop/qml/components/JournalPage.qml" line="84"/>
        <source>The start date &quot;%1&quot; is not a date (yyyy-MM-dd hh:mm).</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location filename="../../work/wt/i13/desktop/qml/components/JournalPage.qml" line="88"/>
        <source>The end date &quot;%1&quot; is not a date (yyyy-MM-dd hh:mm).</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location filename="../../work/wt/i13/desktop/qml/components/JournalPage.qml" line="161"/>
        <source>No computer</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location filename="../../work/wt/i13/desktop/qml/components/JournalPage.qml" line="164"/>
        <source>From</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location filename="../../work/wt/i13/desktop/qml/components/JournalPage.qml" line="173"/>
        <source>To</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location filename="../../work/wt/i13/desktop/qml/components/JournalPage.qml" line="178"/>
        <source>now</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location filename="../../work/wt/i13/desktop/qml/components/JournalPage.qml" line="186"/>
        <source>Search text (Ctrl+F)</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location filename="../../work/wt/i13/desktop/qml/components/JournalPage.qml" line="192"/>
        <source>Search</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location filename="../../work/wt/i13/desktop/qml/components/JournalPage.qml" line="198"/>
        <source>Last month</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location filename="../../work/wt/i13/desktop/qml/components/JournalPage.qml" line="212"/>
        <source>Categories:</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location filename="../../work/wt/i13/desktop/qml/components/JournalPage.qml" line="264"/>
        <source>Loading…</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location filename="../../work/wt/i13/desktop/qml/components/JournalPage.qml" line="265"/>
        <source>No events.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location filename="../../work/wt/i13/desktop/qml/components/JournalPage.qml" line="265"/>
        <source>No computer: open a server first.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location filename="../../work/wt/i13/desktop/qml/components/JournalPage.qml" line="266"/>
        <source>%1 events, no more.</source>
        <translation type="unfinished"></translation>
    </message>
</context>
<context>
    <name>LiveGrid</name>
    <message>
        <location filename="../../work/wt/i13/desktop/qml/components/LiveGrid.qml" line="130"/>
        <source>No picture to save: select a tile that shows video.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location filename="../../work/wt/i13/desktop/qml/components/LiveGrid.qml" line="147"/>
        <source>The microphone &quot;%1&quot; could not be switched on.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location filename="../../work/wt/i13/desktop/qml/components/LiveGrid.qml" line="165"/>
        <source>Sound of &quot;%1&quot; failed: %2</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location filename="../../work/wt/i13/desktop/qml/components/LiveGrid.qml" line="221"/>
        <source>Snapshot of &quot;%1&quot; saved in %2</source>
        <translation type="unfinished"></translation>
    </message>
</context>
<context>
    <name>LoginQuor</name>
    <message>
        <location filename="../../work/wt/i13/desktop/qml/LoginQuor.qml" line="35"/>
        <location filename="../../work/wt/i13/desktop/qml/LoginQuor.qml" line="57"/>
        <source>Sign in</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location filename="../../work/wt/i13/desktop/qml/LoginQuor.qml" line="42"/>
        <source>User</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location filename="../../work/wt/i13/desktop/qml/LoginQuor.qml" line="49"/>
        <source>Password</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location filename="../../work/wt/i13/desktop/qml/LoginQuor.qml" line="67"/>
        <source>Signing in as %1…</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location filename="../../work/wt/i13/desktop/qml/LoginQuor.qml" line="80"/>
        <source>New server title</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location filename="../../work/wt/i13/desktop/qml/LoginQuor.qml" line="85"/>
        <source>Add server…</source>
        <translation type="unfinished"></translation>
    </message>
</context>
<context>
    <name>PtzPanel</name>
    <message>
        <location filename="../../work/wt/i13/desktop/qml/components/PtzPanel.qml" line="36"/>
        <source>The command could not be sent: the camera&apos;s server is not open.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location filename="../../work/wt/i13/desktop/qml/components/PtzPanel.qml" line="49"/>
        <location filename="../../work/wt/i13/desktop/qml/components/PtzPanel.qml" line="114"/>
        <source>Left</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location filename="../../work/wt/i13/desktop/qml/components/PtzPanel.qml" line="50"/>
        <location filename="../../work/wt/i13/desktop/qml/components/PtzPanel.qml" line="116"/>
        <source>Right</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location filename="../../work/wt/i13/desktop/qml/components/PtzPanel.qml" line="51"/>
        <location filename="../../work/wt/i13/desktop/qml/components/PtzPanel.qml" line="112"/>
        <source>Up</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location filename="../../work/wt/i13/desktop/qml/components/PtzPanel.qml" line="52"/>
        <location filename="../../work/wt/i13/desktop/qml/components/PtzPanel.qml" line="118"/>
        <source>Down</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location filename="../../work/wt/i13/desktop/qml/components/PtzPanel.qml" line="53"/>
        <location filename="../../work/wt/i13/desktop/qml/components/PtzPanel.qml" line="113"/>
        <source>Zoom in</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location filename="../../work/wt/i13/desktop/qml/components/PtzPanel.qml" line="54"/>
        <location filename="../../work/wt/i13/desktop/qml/components/PtzPanel.qml" line="111"/>
        <source>Zoom out</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location filename="../../work/wt/i13/desktop/qml/components/PtzPanel.qml" line="55"/>
        <source>Preset</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location filename="../../work/wt/i13/desktop/qml/components/PtzPanel.qml" line="56"/>
        <source>Trace</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location filename="../../work/wt/i13/desktop/qml/components/PtzPanel.qml" line="57"/>
        <location filename="../../work/wt/i13/desktop/qml/components/PtzPanel.qml" line="152"/>
        <source>Stop trace</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location filename="../../work/wt/i13/desktop/qml/components/PtzPanel.qml" line="58"/>
        <source>Stop</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location filename="../../work/wt/i13/desktop/qml/components/PtzPanel.qml" line="75"/>
        <source>%1: done</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location filename="../../work/wt/i13/desktop/qml/components/PtzPanel.qml" line="76"/>
        <source>%1: refused by the camera</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location filename="../../work/wt/i13/desktop/qml/components/PtzPanel.qml" line="82"/>
        <source>Telemetry held</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location filename="../../work/wt/i13/desktop/qml/components/PtzPanel.qml" line="82"/>
        <source>Hold refused: another operator holds this camera</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location filename="../../work/wt/i13/desktop/qml/components/PtzPanel.qml" line="88"/>
        <source>Telemetry released</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location filename="../../work/wt/i13/desktop/qml/components/PtzPanel.qml" line="88"/>
        <source>Release refused</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location filename="../../work/wt/i13/desktop/qml/components/PtzPanel.qml" line="122"/>
        <source>Presets</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location filename="../../work/wt/i13/desktop/qml/components/PtzPanel.qml" line="137"/>
        <source>Traces</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location filename="../../work/wt/i13/desktop/qml/components/PtzPanel.qml" line="162"/>
        <source>Release telemetry</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location filename="../../work/wt/i13/desktop/qml/components/PtzPanel.qml" line="162"/>
        <source>Hold telemetry</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location filename="../../work/wt/i13/desktop/qml/components/PtzPanel.qml" line="167"/>
        <source>The request could not be sent: the camera&apos;s server is not open.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location filename="../../work/wt/i13/desktop/qml/components/PtzPanel.qml" line="172"/>
        <source>● Held by this client</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location filename="../../work/wt/i13/desktop/qml/components/PtzPanel.qml" line="172"/>
        <source>○ Not held</source>
        <translation type="unfinished"></translation>
    </message>
</context>
<context>
    <name>ServerDialog</name>
    <message>
        <location filename="../../work/wt/i13/desktop/qml/components/ServerDialog.qml" line="23"/>
        <source>Add server</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location filename="../../work/wt/i13/desktop/qml/components/ServerDialog.qml" line="35"/>
        <source>Edit server</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location filename="../../work/wt/i13/desktop/qml/components/ServerDialog.qml" line="49"/>
        <source>Title</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location filename="../../work/wt/i13/desktop/qml/components/ServerDialog.qml" line="50"/>
        <source>taken from the address when empty</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location filename="../../work/wt/i13/desktop/qml/components/ServerDialog.qml" line="51"/>
        <source>Address</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location filename="../../work/wt/i13/desktop/qml/components/ServerDialog.qml" line="53"/>
        <source>Port</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location filename="../../work/wt/i13/desktop/qml/components/ServerDialog.qml" line="55"/>
        <source>User</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location filename="../../work/wt/i13/desktop/qml/components/ServerDialog.qml" line="57"/>
        <source>Password</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location filename="../../work/wt/i13/desktop/qml/components/ServerDialog.qml" line="63"/>
        <source>unchanged</source>
        <translation type="unfinished"></translation>
    </message>
</context>
<context>
    <name>ServersPage</name>
    <message>
        <location filename="../../work/wt/i13/desktop/qml/components/ServersPage.qml" line="21"/>
        <source>open</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location filename="../../work/wt/i13/desktop/qml/components/ServersPage.qml" line="22"/>
        <source>connecting</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location filename="../../work/wt/i13/desktop/qml/components/ServersPage.qml" line="23"/>
        <source>error</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location filename="../../work/wt/i13/desktop/qml/components/ServersPage.qml" line="24"/>
        <source>closed</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location filename="../../work/wt/i13/desktop/qml/components/ServersPage.qml" line="25"/>
        <source>unknown</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location filename="../../work/wt/i13/desktop/qml/components/ServersPage.qml" line="37"/>
        <source>Server &quot;%1&quot;: %2</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location filename="../../work/wt/i13/desktop/qml/components/ServersPage.qml" line="37"/>
        <source>connection failed</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location filename="../../work/wt/i13/desktop/qml/components/ServersPage.qml" line="48"/>
        <source>The server was not added: %1</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location filename="../../work/wt/i13/desktop/qml/components/ServersPage.qml" line="66"/>
        <source>Remove server</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location filename="../../work/wt/i13/desktop/qml/components/ServersPage.qml" line="68"/>
        <source>Remove the server &quot;%1&quot; from the list?</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location filename="../../work/wt/i13/desktop/qml/components/ServersPage.qml" line="82"/>
        <source>Media servers</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location filename="../../work/wt/i13/desktop/qml/components/ServersPage.qml" line="85"/>
        <source>Add server…</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location filename="../../work/wt/i13/desktop/qml/components/ServersPage.qml" line="129"/>
        <source>Open</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location filename="../../work/wt/i13/desktop/qml/components/ServersPage.qml" line="129"/>
        <source>Close</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location filename="../../work/wt/i13/desktop/qml/components/ServersPage.qml" line="141"/>
        <source>Edit…</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location filename="../../work/wt/i13/desktop/qml/components/ServersPage.qml" line="147"/>
        <source>Remove…</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location filename="../../work/wt/i13/desktop/qml/components/ServersPage.qml" line="161"/>
        <source>No server yet. Add one to see its cameras.</source>
        <translation type="unfinished"></translation>
    </message>
</context>
<context>
    <name>SettingsPage</name>
    <message>
        <location filename="../../work/wt/i13/desktop/qml/components/SettingsPage.qml" line="63"/>
        <source>The realm &quot;%1&quot; could not be selected.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location filename="../../work/wt/i13/desktop/qml/components/SettingsPage.qml" line="83"/>
        <source>Realm</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location filename="../../work/wt/i13/desktop/qml/components/SettingsPage.qml" line="88"/>
        <source>Current realm</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location filename="../../work/wt/i13/desktop/qml/components/SettingsPage.qml" line="98"/>
        <source>Realm settings…</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location filename="../../work/wt/i13/desktop/qml/components/SettingsPage.qml" line="101"/>
        <source>New realm</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location filename="../../work/wt/i13/desktop/qml/components/SettingsPage.qml" line="105"/>
        <source>Create</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location filename="../../work/wt/i13/desktop/qml/components/SettingsPage.qml" line="108"/>
        <source>The realm &quot;%1&quot; was not created: the name is empty or taken.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location filename="../../work/wt/i13/desktop/qml/components/SettingsPage.qml" line="114"/>
        <source>Rename current</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location filename="../../work/wt/i13/desktop/qml/components/SettingsPage.qml" line="118"/>
        <source>Rename</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location filename="../../work/wt/i13/desktop/qml/components/SettingsPage.qml" line="122"/>
        <source>The realm was not renamed: the name &quot;%1&quot; is empty or taken.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location filename="../../work/wt/i13/desktop/qml/components/SettingsPage.qml" line="134"/>
        <source>Snapshots</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location filename="../../work/wt/i13/desktop/qml/components/SettingsPage.qml" line="139"/>
        <source>Folder</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location filename="../../work/wt/i13/desktop/qml/components/SettingsPage.qml" line="149"/>
        <source>Browse…</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location filename="../../work/wt/i13/desktop/qml/components/SettingsPage.qml" line="151"/>
        <source>Snapshot folder</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location filename="../../work/wt/i13/desktop/qml/components/SettingsPage.qml" line="158"/>
        <source>Format</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location filename="../../work/wt/i13/desktop/qml/components/SettingsPage.qml" line="166"/>
        <source>Quality</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location filename="../../work/wt/i13/desktop/qml/components/SettingsPage.qml" line="180"/>
        <source>Warnings</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location filename="../../work/wt/i13/desktop/qml/components/SettingsPage.qml" line="185"/>
        <source>Journal events of these categories raise a notification:</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location filename="../../work/wt/i13/desktop/qml/components/SettingsPage.qml" line="186"/>
        <source>Open a server to choose the warning categories.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location filename="../../work/wt/i13/desktop/qml/components/SettingsPage.qml" line="206"/>
        <source>Window</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location filename="../../work/wt/i13/desktop/qml/components/SettingsPage.qml" line="213"/>
        <source>Show an icon in the tray (from the next start)</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location filename="../../work/wt/i13/desktop/qml/components/SettingsPage.qml" line="219"/>
        <source>Closing the window hides it in the tray and keeps receiving</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location filename="../../work/wt/i13/desktop/qml/components/SettingsPage.qml" line="224"/>
        <source>Stay on top of other windows</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location filename="../../work/wt/i13/desktop/qml/components/SettingsPage.qml" line="231"/>
        <source>Full screen when the window is maximised</source>
        <translation type="unfinished"></translation>
    </message>
</context>
<context>
    <name>StatusBar</name>
    <message>
        <location filename="../../work/wt/i13/desktop/qml/components/StatusBar.qml" line="39"/>
        <source>No server registered</source>
        <translation type="unfinished"></translation>
    </message>
</context>
<context>
    <name>TopBar</name>
    <message>
        <location filename="../../work/wt/i13/desktop/qml/components/TopBar.qml" line="45"/>
        <source>Live</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location filename="../../work/wt/i13/desktop/qml/components/TopBar.qml" line="45"/>
        <source>Archive</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location filename="../../work/wt/i13/desktop/qml/components/TopBar.qml" line="45"/>
        <source>Journal</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location filename="../../work/wt/i13/desktop/qml/components/TopBar.qml" line="45"/>
        <source>Servers</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location filename="../../work/wt/i13/desktop/qml/components/TopBar.qml" line="45"/>
        <source>Settings</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location filename="../../work/wt/i13/desktop/qml/components/TopBar.qml" line="70"/>
        <source>%1 camera(s) (Ctrl+%2)</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location filename="../../work/wt/i13/desktop/qml/components/TopBar.qml" line="82"/>
        <source>Leave full screen (F11)</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location filename="../../work/wt/i13/desktop/qml/components/TopBar.qml" line="82"/>
        <source>Full screen (F11)</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location filename="../../work/wt/i13/desktop/qml/components/TopBar.qml" line="92"/>
        <source>Stay on top of other windows</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location filename="../../work/wt/i13/desktop/qml/components/TopBar.qml" line="100"/>
        <source>Restart the user interface</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location filename="../../work/wt/i13/desktop/qml/components/TopBar.qml" line="105"/>
        <source>Log out</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location filename="../../work/wt/i13/desktop/qml/components/TopBar.qml" line="114"/>
        <source>Exit</source>
        <translation type="unfinished"></translation>
    </message>
</context>
<context>
    <name>VideoTile</name>
    <message>
        <location filename="../../work/wt/i13/desktop/qml/components/VideoTile.qml" line="56"/>
        <source>The stream could not be opened.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location filename="../../work/wt/i13/desktop/qml/components/VideoTile.qml" line="95"/>
        <source>The stream failed.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location filename="../../work/wt/i13/desktop/qml/components/VideoTile.qml" line="122"/>
        <source>The stream was closed.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location filename="../../work/wt/i13/desktop/qml/components/VideoTile.qml" line="136"/>
        <source>The server is not reachable.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location filename="../../work/wt/i13/desktop/qml/components/VideoTile.qml" line="143"/>
        <source>The server is closed.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location filename="../../work/wt/i13/desktop/qml/components/VideoTile.qml" line="202"/>
        <source>Drop a camera here
or double-click one in the list</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location filename="../../work/wt/i13/desktop/qml/components/VideoTile.qml" line="203"/>
        <source>Connecting…</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location filename="../../work/wt/i13/desktop/qml/components/VideoTile.qml" line="204"/>
        <source>Waiting for the server</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location filename="../../work/wt/i13/desktop/qml/components/VideoTile.qml" line="244"/>
        <source>Sound from this computer&apos;s microphone</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location filename="../../work/wt/i13/desktop/qml/components/VideoTile.qml" line="251"/>
        <source>Save a snapshot (Ctrl+S)</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location filename="../../work/wt/i13/desktop/qml/components/VideoTile.qml" line="257"/>
        <source>Back to the grid (Esc)</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location filename="../../work/wt/i13/desktop/qml/components/VideoTile.qml" line="257"/>
        <source>Enlarge to the whole grid</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location filename="../../work/wt/i13/desktop/qml/components/VideoTile.qml" line="263"/>
        <source>Remove from the tile</source>
        <translation type="unfinished"></translation>
    </message>
</context>
<context>
    <name>WelcomeDialog</name>
    <message>
        <location filename="../../work/wt/i13/desktop/qml/WelcomeDialog.qml" line="42"/>
        <source>Welcome</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location filename="../../work/wt/i13/desktop/qml/WelcomeDialog.qml" line="44"/>
        <source>Add a media server to the realm &quot;%1&quot;.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location filename="../../work/wt/i13/desktop/qml/WelcomeDialog.qml" line="45"/>
        <source>Add a media server; a realm of its title is created for it.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location filename="../../work/wt/i13/desktop/qml/WelcomeDialog.qml" line="57"/>
        <source>Server title</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location filename="../../work/wt/i13/desktop/qml/WelcomeDialog.qml" line="59"/>
        <source>Address</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location filename="../../work/wt/i13/desktop/qml/WelcomeDialog.qml" line="61"/>
        <source>Port</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location filename="../../work/wt/i13/desktop/qml/WelcomeDialog.qml" line="63"/>
        <source>Login</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location filename="../../work/wt/i13/desktop/qml/WelcomeDialog.qml" line="70"/>
        <source>A title and an address are needed.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location filename="../../work/wt/i13/desktop/qml/WelcomeDialog.qml" line="81"/>
        <source>Cancel</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location filename="../../work/wt/i13/desktop/qml/WelcomeDialog.qml" line="86"/>
        <source>Add server</source>
        <translation type="unfinished"></translation>
    </message>
</context>
<context>
    <name>main</name>
    <message>
        <location filename="../../work/wt/i13/desktop/qml/main.qml" line="135"/>
        <source>The application is being reset: %1</source>
        <translation type="unfinished"></translation>
    </message>
</context>
</TS>
