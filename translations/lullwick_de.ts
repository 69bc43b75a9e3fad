<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="de">
<context>
    <name>AppMonitor</name>
    <message>
        <location filename="../monitor/engine/AppMonitor.cpp" line="+485"/>
        <location line="+10"/>
        <source>Waiting for %1 to answer</source>
        <translation>Wartet auf die Antwort von %1</translation>
    </message>
    <message>
        <location line="+160"/>
        <source>Would have hidden %1</source>
        <translation>%1 wäre ausgeblendet worden</translation>
    </message>
    <message>
        <location line="+31"/>
        <source>Hid %1</source>
        <translation>%1 ausgeblendet</translation>
    </message>
    <message>
        <location line="+13"/>
        <source>%1 refused to quit</source>
        <translation>%1 hat das Beenden verweigert</translation>
    </message>
    <message>
        <location line="+6"/>
        <source>Memory is short: asked %1 to quit</source>
        <translation>Arbeitsspeicher knapp: %1 gebeten, sich zu beenden</translation>
    </message>
    <message>
        <location line="-207"/>
        <location line="+209"/>
        <source>Asked %1 to quit</source>
        <translation>%1 gebeten, sich zu beenden</translation>
    </message>
</context>
<context>
    <name>AppcastFeed</name>
    <message>
        <location filename="../ui/updater/AppcastFeed.cpp" line="+15"/>
        <source>The update information could not be read.</source>
        <translation>Die Update-Informationen konnten nicht gelesen werden.</translation>
    </message>
</context>
<context>
    <name>ByteCountText</name>
    <message>
        <location filename="../ui/widgets/ByteCountText.cpp" line="+36"/>
        <source>Zero KB</source>
        <translation>Null KB</translation>
    </message>
    <message numerus="yes">
        <location line="+4"/>
        <source>%n bytes</source>
        <translation>
            <numerusform>%n Byte</numerusform>
            <numerusform>%n Byte</numerusform>
        </translation>
    </message>
</context>
<context>
    <name>CommandLine</name>
    <message>
        <location filename="../ui/system/BusClient.cpp" line="+43"/>
        <source>lullwick: nothing to send
</source>
        <translation>lullwick: nichts zu senden
</translation>
    </message>
    <message>
        <location line="+5"/>
        <source>lullwick: there is no session bus to reach Lullwick
</source>
        <translation>lullwick: es gibt keinen Sitzungsbus, über den Lullwick erreichbar wäre
</translation>
    </message>
    <message>
        <location line="+22"/>
        <source>lullwick: Lullwick is not running
</source>
        <translation>lullwick: Lullwick läuft nicht
</translation>
    </message>
    <message>
        <location line="+5"/>
        <source>lullwick: the Lullwick that runs did not answer (%1)
</source>
        <translation>lullwick: das laufende Lullwick hat nicht geantwortet (%1)
</translation>
    </message>
    <message>
        <location filename="../ui/system/CommandLine.cpp" line="+173"/>
        <source>unknown option “%1”</source>
        <translation>unbekannte Option „%1“</translation>
    </message>
    <message>
        <location line="+3"/>
        <source>option “%1” needs a value</source>
        <translation>Option „%1“ braucht einen Wert</translation>
    </message>
    <message>
        <location line="+3"/>
        <source>“%1” is not a tab; choose apps, running, log, general or about</source>
        <translation>„%1“ ist kein Reiter; wählen Sie apps, running, log, general oder about</translation>
    </message>
    <message>
        <location line="+3"/>
        <source>“%1” is not a pause length; choose 15m, 1h, 3h or tomorrow</source>
        <translation>„%1“ ist keine Pausenlänge; wählen Sie 15m, 1h, 3h oder tomorrow</translation>
    </message>
    <message>
        <location line="+3"/>
        <source>unexpected argument “%1”</source>
        <translation>unerwartetes Argument „%1“</translation>
    </message>
    <message>
        <location line="+3"/>
        <source>“%1”: give only one of the options that act on Lullwick</source>
        <translation>„%1“: geben Sie nur eine der Optionen an, die auf Lullwick wirken</translation>
    </message>
    <message>
        <location line="+4"/>
        <source>Try “lullwick --help” for the options.</source>
        <translation>„lullwick --help“ zeigt die Optionen.</translation>
    </message>
    <message>
        <location line="+4"/>
        <source>Usage: lullwick [OPTION]
Hides or quits the apps you have not used for a while.

Without an option, Lullwick starts in the tray, or the Lullwick that already
runs opens its settings window.

Options that act on the Lullwick that runs, as its menu does:
  --settings[=TAB]   open the settings window, on TAB when given:
                     apps, running, log, general or about
  --enable           switch tidying on
  --disable          switch tidying off
  --pause=LENGTH     pause tidying: 15m, 1h, 3h or tomorrow
  --resume           resume tidying now
  --status           print the status line of the menu

  -h, --help         print this help and exit
  -v, --version      print the version and exit

Exit status: 0 when done, 1 when the Lullwick that runs could not do it
or none runs, 2 for options that cannot be read.
</source>
        <translation>Aufruf: lullwick [OPTION]
Blendet die Apps aus, die Sie eine Weile nicht benutzt haben, oder beendet sie.

Ohne Option startet Lullwick im Systemabschnitt der Kontrollleiste, oder das
bereits laufende Lullwick öffnet sein Einstellungsfenster.

Optionen, die wie sein Menü auf das laufende Lullwick wirken:
  --settings[=TAB]   das Einstellungsfenster öffnen, auf dem Reiter TAB:
                     apps, running, log, general oder about
  --enable           das Aufräumen einschalten
  --disable          das Aufräumen ausschalten
  --pause=LENGTH     das Aufräumen pausieren: 15m, 1h, 3h oder tomorrow
  --resume           das Aufräumen jetzt fortsetzen
  --status           die Statuszeile des Menüs ausgeben

  -h, --help         diese Hilfe ausgeben und beenden
  -v, --version      die Version ausgeben und beenden

Rückgabewert: 0 wenn erledigt, 1 wenn das laufende Lullwick es nicht tun konnte
oder keines läuft, 2 für Optionen, die nicht gelesen werden können.
</translation>
    </message>
</context>
<context>
    <name>FileDialogAppChooser</name>
    <message>
        <location filename="../ui/apps/FileDialogAppChooser.cpp" line="+15"/>
        <source>Applications (*.desktop)</source>
        <translation>Anwendungen (*.desktop)</translation>
    </message>
    <message>
        <location line="+2"/>
        <source>Add</source>
        <translation>Hinzufügen</translation>
    </message>
</context>
<context>
    <name>LogText</name>
    <message>
        <location filename="../ui/log/LogText.cpp" line="+138"/>
        <source>· Quit after %1 min unused · Memory was short</source>
        <translation>· Beenden nach %1 Min. ungenutzt · Arbeitsspeicher war knapp</translation>
    </message>
    <message>
        <location line="+5"/>
        <source>· Quit after %1 min unused</source>
        <translation>· Beenden nach %1 Min. ungenutzt</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>· Hide after %1 min unused</source>
        <translation>· Ausblenden nach %1 Min. ungenutzt</translation>
    </message>
    <message>
        <location line="+10"/>
        <source>Not quit: you switched back to it.</source>
        <translation>Nicht beendet: Sie sind zu ihr zurückgewechselt.</translation>
    </message>
    <message>
        <location line="+2"/>
        <source>Not hidden: you switched back to it.</source>
        <translation>Nicht ausgeblendet: Sie sind zu ihr zurückgewechselt.</translation>
    </message>
    <message>
        <location line="+3"/>
        <source>Not hidden: the app stayed visible. Some apps refuse to hide; Lullwick keeps trying.</source>
        <translation>Nicht ausgeblendet: Die App blieb sichtbar. Manche Apps lassen sich nicht ausblenden; Lullwick versucht es weiter.</translation>
    </message>
    <message>
        <location line="+4"/>
        <source>Not quit: the system refused the quit request.</source>
        <translation>Nicht beendet: Das System hat die Bitte zum Beenden abgelehnt.</translation>
    </message>
    <message>
        <location line="+5"/>
        <source>Still open %1 seconds later. It is probably asking to save changes, or it ignored the request. While memory is short, Lullwick does not ask it again sooner.</source>
        <translation>%1 Sekunden später noch offen. Vermutlich fragt sie, ob Änderungen gesichert werden sollen, oder sie hat die Anfrage ignoriert. Solange der Arbeitsspeicher knapp ist, fragt Lullwick sie nicht vorzeitig erneut.</translation>
    </message>
    <message>
        <location line="+8"/>
        <source>Still open %1 seconds later. It is probably asking to save changes, or it ignored the request. While it asks, Lullwick waits for your answer; otherwise it asks again after %2 min.</source>
        <translation>%1 Sekunden später noch offen. Vermutlich fragt sie, ob Änderungen gesichert werden sollen, oder sie hat die Anfrage ignoriert. Solange sie fragt, wartet Lullwick auf Ihre Antwort; sonst fragt es nach %2 Min. erneut.</translation>
    </message>
    <message>
        <location line="+13"/>
        <source>Checking whether it is hidden…</source>
        <translation>Prüft, ob sie ausgeblendet ist …</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>Checking whether it quit…</source>
        <translation>Prüft, ob sie beendet wurde …</translation>
    </message>
    <message>
        <location line="+2"/>
        <source>Hidden.</source>
        <translation>Ausgeblendet.</translation>
    </message>
    <message>
        <location line="+2"/>
        <source>Quit.</source>
        <translation>Beendet.</translation>
    </message>
    <message>
        <location line="+2"/>
        <source>Quit after a while. It probably asked to save changes first.</source>
        <translation>Nach einer Weile beendet. Vermutlich hat sie zuerst gefragt, ob Änderungen gesichert werden sollen.</translation>
    </message>
    <message>
        <location line="+3"/>
        <source>Already closed, so there was nothing to do.</source>
        <translation>Schon geschlossen, es gab also nichts zu tun.</translation>
    </message>
    <message>
        <location line="+3"/>
        <source>Not checked: Lullwick itself quit before it could look.</source>
        <translation>Nicht geprüft: Lullwick wurde selbst beendet, bevor es nachsehen konnte.</translation>
    </message>
    <message>
        <location line="+3"/>
        <source>Preview: would have been hidden. Nothing was changed.</source>
        <translation>Vorschau: wäre ausgeblendet worden. Nichts wurde geändert.</translation>
    </message>
    <message>
        <location line="+70"/>
        <source>Apps Lullwick quits give their memory back. Hiding keeps an app in memory.</source>
        <translation>Apps, die Lullwick beendet, geben ihren Speicher frei. Eine ausgeblendete App bleibt im Speicher.</translation>
    </message>
    <message numerus="yes">
        <location line="+6"/>
        <source>By quitting %n apps since %1. An estimate: what each app used just before it quit.</source>
        <translation>
            <numerusform>Durch das Beenden von %n App seit %1. Eine Schätzung: was jede App kurz vor dem Beenden belegte.</numerusform>
            <numerusform>Durch das Beenden von %n Apps seit %1. Eine Schätzung: was jede App kurz vor dem Beenden belegte.</numerusform>
        </translation>
    </message>
    <message numerus="yes">
        <location line="+9"/>
        <source>By quitting %n apps. An estimate: what each app used just before it quit.</source>
        <translation>
            <numerusform>Durch das Beenden von %n App. Eine Schätzung: was jede App kurz vor dem Beenden belegte.</numerusform>
            <numerusform>Durch das Beenden von %n Apps. Eine Schätzung: was jede App kurz vor dem Beenden belegte.</numerusform>
        </translation>
    </message>
</context>
<context>
    <name>LogView</name>
    <message>
        <location line="-28"/>
        <source>Freed %1</source>
        <translation>%1 freigegeben</translation>
    </message>
    <message>
        <location line="+5"/>
        <source>%1 memory freed</source>
        <translation>%1 Speicher freigegeben</translation>
    </message>
    <message>
        <location line="+3"/>
        <source>No memory freed yet</source>
        <translation>Noch kein Speicher freigegeben</translation>
    </message>
</context>
<context>
    <name>MenuBarImage</name>
    <message>
        <location filename="../ui/menu/MenuBarImage.cpp" line="+86"/>
        <source>Lullwick, update available</source>
        <translation>Lullwick, Update verfügbar</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>Lullwick</source>
        <translation>Lullwick</translation>
    </message>
</context>
<context>
    <name>QSettingsDefaultsStore</name>
    <message>
        <location filename="../monitor/defaults/QSettingsDefaultsStore.cpp" line="+42"/>
        <source>%1 is not a settings file.</source>
        <translation>%1 ist keine Einstellungsdatei.</translation>
    </message>
    <message>
        <location line="+96"/>
        <source>Lullwick keeps its settings in memory until it quits and leaves the file as it is.</source>
        <translation>Lullwick behält seine Einstellungen bis zum Beenden im Speicher und lässt die Datei, wie sie ist.</translation>
    </message>
    <message>
        <location line="+66"/>
        <source>Settings could not be saved: the settings file has no place for &quot;%1&quot;.</source>
        <translation>Die Einstellungen konnten nicht gesichert werden: Die Einstellungsdatei hat keinen Platz für „%1“.</translation>
    </message>
    <message>
        <location line="+26"/>
        <source>Settings could not be saved: %1</source>
        <translation>Die Einstellungen konnten nicht gesichert werden: %1</translation>
    </message>
    <message>
        <location line="+7"/>
        <source>Settings could not be saved: %1 is no longer a settings file.</source>
        <translation>Die Einstellungen konnten nicht gesichert werden: %1 ist keine Einstellungsdatei mehr.</translation>
    </message>
    <message>
        <location line="+7"/>
        <source>Settings could not be saved: the settings file changed.</source>
        <translation>Die Einstellungen konnten nicht gesichert werden: Die Einstellungsdatei wurde verändert.</translation>
    </message>
</context>
<context>
    <name>RulesText</name>
    <message>
        <location filename="../ui/apps/RulesText.cpp" line="+25"/>
        <source>Own rule, instead of quit after %1 min</source>
        <translation>Eigene Regel, statt Beenden nach %1 Min.</translation>
    </message>
    <message>
        <location line="+5"/>
        <source>Own rule, not in the preview</source>
        <translation>Eigene Regel, nicht in der Vorschau</translation>
    </message>
    <message>
        <location line="+2"/>
        <source>Own rule, instead of hidden after %1 min</source>
        <translation>Eigene Regel, statt Ausblenden nach %1 Min.</translation>
    </message>
    <message>
        <location line="+3"/>
        <source>Same as all other apps</source>
        <translation>Wie alle anderen Apps</translation>
    </message>
    <message>
        <location line="+3"/>
        <source>Not quit by the rule for other apps</source>
        <translation>Nicht von der Regel für andere Apps beendet</translation>
    </message>
    <message>
        <location line="+3"/>
        <source>Left out of the preview</source>
        <translation>Aus der Vorschau ausgenommen</translation>
    </message>
    <message>
        <location line="+2"/>
        <source>Not hidden by the rule for other apps</source>
        <translation>Nicht von der Regel für andere Apps ausgeblendet</translation>
    </message>
    <message>
        <location line="+2"/>
        <source>No effect: other apps are left alone</source>
        <translation>Ohne Wirkung: Andere Apps bleiben unberührt</translation>
    </message>
    <message>
        <location line="+15"/>
        <source>Only apps above set to Hide or Quit are tidied.</source>
        <translation>Nur Apps oben mit Ausblenden oder Beenden werden aufgeräumt.</translation>
    </message>
    <message numerus="yes">
        <location line="+4"/>
        <source>%n apps set to Never have no effect until you choose Preview, Hide or Quit.</source>
        <translation>
            <numerusform>%n App mit Nie hat keine Wirkung, bis Sie Vorschau, Ausblenden oder Beenden wählen.</numerusform>
            <numerusform>%n Apps mit Nie haben keine Wirkung, bis Sie Vorschau, Ausblenden oder Beenden wählen.</numerusform>
        </translation>
    </message>
    <message>
        <location line="+10"/>
        <source>Nothing is hidden yet: the Log shows which apps would have been. </source>
        <translation>Noch wird nichts ausgeblendet: Das Protokoll zeigt, welche Apps es worden wären. </translation>
    </message>
    <message>
        <location line="+5"/>
        <source>Other apps are hidden. </source>
        <translation>Andere Apps werden ausgeblendet. </translation>
    </message>
    <message>
        <location line="+3"/>
        <source>Other apps are asked to quit, also when hidden; unsaved work can still be saved. </source>
        <translation>Andere Apps werden gebeten, sich zu beenden, auch ausgeblendete; ungesicherte Arbeit kann noch gesichert werden. </translation>
    </message>
    <message numerus="yes">
        <location line="+12"/>
        <source>%n apps set to Never are left out</source>
        <translation>
            <numerusform>%n App mit Nie ist ausgenommen</numerusform>
            <numerusform>%n Apps mit Nie sind ausgenommen</numerusform>
        </translation>
    </message>
    <message numerus="yes">
        <location line="+6"/>
        <source>%n apps with Hide or Quit follow their own rule</source>
        <translation>
            <numerusform>%n App mit Ausblenden oder Beenden folgt ihrer eigenen Regel</numerusform>
            <numerusform>%n Apps mit Ausblenden oder Beenden folgen ihrer eigenen Regel</numerusform>
        </translation>
    </message>
</context>
<context>
    <name>RunningText</name>
    <message>
        <location filename="../ui/running/RunningText.cpp" line="+28"/>
        <source>%1 h</source>
        <translation>%1 Std.</translation>
    </message>
    <message>
        <location line="+2"/>
        <source>%1 h %2 min</source>
        <translation>%1 Std. %2 Min.</translation>
    </message>
    <message>
        <location line="+5"/>
        <source>%1 min</source>
        <translation>%1 Min.</translation>
    </message>
    <message>
        <location line="+8"/>
        <source>they are left alone.</source>
        <translation>Sie bleiben unberührt.</translation>
    </message>
    <message>
        <location line="+3"/>
        <source>the Log shows which would be hidden after %1 min unused, without hiding them.</source>
        <translation>Das Protokoll zeigt, welche nach %1 Min. ungenutzt ausgeblendet würden, ohne sie auszublenden.</translation>
    </message>
    <message>
        <location line="+6"/>
        <source>they are hidden after %1 min unused.</source>
        <translation>Sie werden nach %1 Min. ungenutzt ausgeblendet.</translation>
    </message>
    <message>
        <location line="+4"/>
        <source>they are asked to quit after %1 min unused.</source>
        <translation>Sie werden nach %1 Min. ungenutzt gebeten, sich zu beenden.</translation>
    </message>
    <message>
        <location line="+5"/>
        <source>These apps are open and have no rule of their own, so the rule for all other apps decides what happens: %1 Click Hide, Quit or Never to give an app its own rule.</source>
        <translation>Diese Apps sind geöffnet und haben keine eigene Regel, also entscheidet die Regel für alle anderen Apps, was geschieht: %1 Klicken Sie auf Ausblenden, Beenden oder Nie, um einer App eine eigene Regel zu geben.</translation>
    </message>
    <message>
        <location line="+10"/>
        <source>Left alone</source>
        <translation>Bleibt unberührt</translation>
    </message>
    <message>
        <location line="+3"/>
        <source>Lullwick is off</source>
        <translation>Lullwick ist aus</translation>
    </message>
    <message>
        <location line="+3"/>
        <source>Lullwick is paused</source>
        <translation>Lullwick pausiert</translation>
    </message>
    <message>
        <location line="+3"/>
        <source>Already hidden</source>
        <translation>Bereits ausgeblendet</translation>
    </message>
    <message>
        <location line="+5"/>
        <source>In the preview</source>
        <translation>In der Vorschau</translation>
    </message>
    <message>
        <location line="+3"/>
        <source>Asked to quit</source>
        <translation>Zum Beenden aufgefordert</translation>
    </message>
    <message>
        <location line="+4"/>
        <source>Hidden</source>
        <translation>Ausgeblendet</translation>
    </message>
    <message>
        <location line="+5"/>
        <source>%1 after %2 min unused</source>
        <translation>%1 nach %2 Min. ungenutzt</translation>
    </message>
    <message>
        <location line="+5"/>
        <source>%1 in %2</source>
        <translation>%1 in %2</translation>
    </message>
    <message>
        <location line="+3"/>
        <source>%1 at the next check</source>
        <translation>%1 bei der nächsten Prüfung</translation>
    </message>
    <message>
        <location line="+9"/>
        <source>In front</source>
        <translation>Im Vordergrund</translation>
    </message>
    <message>
        <location line="+2"/>
        <source>Unused less than 1 min</source>
        <translation>Weniger als 1 Min. ungenutzt</translation>
    </message>
    <message>
        <location line="+2"/>
        <source>Unused for %1</source>
        <translation>Seit %1 ungenutzt</translation>
    </message>
    <message>
        <location line="+3"/>
        <source>%1 · %2</source>
        <translation>%1 · %2</translation>
    </message>
    <message>
        <location line="+6"/>
        <source>Using the microphone</source>
        <translation>Nutzt das Mikrofon</translation>
    </message>
    <message>
        <location line="+3"/>
        <source>Playing sound</source>
        <translation>Spielt Ton ab</translation>
    </message>
    <message>
        <location line="+8"/>
        <source>Own rule: hidden · also on the Apps tab</source>
        <translation>Eigene Regel: ausblenden · auch im Reiter Apps</translation>
    </message>
    <message>
        <location line="+3"/>
        <source>Own rule: asked to quit · also on the Apps tab</source>
        <translation>Eigene Regel: beenden · auch im Reiter Apps</translation>
    </message>
    <message>
        <location line="+3"/>
        <source>Own rule: left alone · also on the Apps tab</source>
        <translation>Eigene Regel: unberührt · auch im Reiter Apps</translation>
    </message>
    <message>
        <location line="+8"/>
        <source>in %1</source>
        <translation>in %1</translation>
    </message>
    <message>
        <location line="+2"/>
        <source>at the next check</source>
        <translation>bei der nächsten Prüfung</translation>
    </message>
    <message>
        <location line="+3"/>
        <source>Own rule: hidden %1 · also on the Apps tab</source>
        <translation>Eigene Regel: ausblenden %1 · auch im Reiter Apps</translation>
    </message>
    <message>
        <location line="+4"/>
        <source>Own rule: asked to quit %1 · also on the Apps tab</source>
        <translation>Eigene Regel: beenden %1 · auch im Reiter Apps</translation>
    </message>
    <message>
        <location line="+10"/>
        <source>Running a command</source>
        <translation>Führt einen Befehl aus</translation>
    </message>
    <message>
        <location line="+4"/>
        <source>Asked to quit · waiting for its answer</source>
        <translation>Zum Beenden aufgefordert · wartet auf ihre Antwort</translation>
    </message>
</context>
<context>
    <name>SessionDisplay</name>
    <message>
        <location filename="../ui/app/SessionDisplay.cpp" line="+102"/>
        <source>Lullwick cannot start without a display: neither WAYLAND_DISPLAY nor DISPLAY is set.</source>
        <translation>Lullwick kann ohne Anzeige nicht starten: Weder WAYLAND_DISPLAY noch DISPLAY ist gesetzt.</translation>
    </message>
    <message>
        <location line="+6"/>
        <source>WAYLAND_DISPLAY is not set</source>
        <translation>WAYLAND_DISPLAY ist nicht gesetzt</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>no Wayland compositor answers on &quot;%1&quot;</source>
        <translation>kein Wayland-Compositor antwortet auf „%1“</translation>
    </message>
    <message>
        <location line="+5"/>
        <source>DISPLAY is not set</source>
        <translation>DISPLAY ist nicht gesetzt</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>no X server answers on &quot;%1&quot;</source>
        <translation>kein X-Server antwortet auf „%1“</translation>
    </message>
    <message>
        <location line="+2"/>
        <source>Lullwick cannot start without a display: %1, and %2.</source>
        <translation>Lullwick kann ohne Anzeige nicht starten: %1, und %2.</translation>
    </message>
</context>
<context>
    <name>SettingsFile</name>
    <message>
        <location filename="../monitor/defaults/SettingsFile.cpp" line="+37"/>
        <source>%1 is a symbolic link; Lullwick does not follow it.</source>
        <translation>%1 ist eine symbolische Verknüpfung; Lullwick folgt ihr nicht.</translation>
    </message>
    <message>
        <location line="+5"/>
        <source>%1 is a folder, not a settings file.</source>
        <translation>%1 ist ein Ordner, keine Einstellungsdatei.</translation>
    </message>
    <message>
        <location line="+4"/>
        <source>%1 is a named pipe, not a settings file.</source>
        <translation>%1 ist eine benannte Pipe, keine Einstellungsdatei.</translation>
    </message>
    <message>
        <location line="+64"/>
        <source>%1 is too large to be a settings file.</source>
        <translation>%1 ist zu groß für eine Einstellungsdatei.</translation>
    </message>
    <message>
        <location line="-60"/>
        <source>%1 is not a regular file.</source>
        <translation>%1 ist keine gewöhnliche Datei.</translation>
    </message>
    <message>
        <location line="+65"/>
        <source>Settings could not be saved: %1</source>
        <translation>Die Einstellungen konnten nicht gesichert werden: %1</translation>
    </message>
    <message>
        <location line="+15"/>
        <location line="+13"/>
        <location line="+20"/>
        <source>%1 could not be read: %2.</source>
        <translation>%1 konnte nicht gelesen werden: %2.</translation>
    </message>
    <message>
        <location line="+27"/>
        <source>%1 is read-only.</source>
        <translation>%1 ist schreibgeschützt.</translation>
    </message>
    <message>
        <location line="+6"/>
        <source>the folder %1 cannot be made: %2.</source>
        <translation>Der Ordner %1 kann nicht angelegt werden: %2.</translation>
    </message>
    <message>
        <location line="+4"/>
        <source>the folder %1 is read-only.</source>
        <translation>Der Ordner %1 ist schreibgeschützt.</translation>
    </message>
</context>
<context>
    <name>SettingsTab</name>
    <message>
        <location filename="../ui/settings/SettingsTab.cpp" line="+40"/>
        <source>Apps</source>
        <translation>Apps</translation>
    </message>
    <message>
        <location line="+2"/>
        <source>Running</source>
        <translation>Laufend</translation>
    </message>
    <message>
        <location line="+2"/>
        <source>Log</source>
        <translation>Protokoll</translation>
    </message>
    <message>
        <location line="+2"/>
        <source>General</source>
        <translation>Allgemein</translation>
    </message>
    <message>
        <location line="+2"/>
        <source>About</source>
        <translation>Über</translation>
    </message>
</context>
<context>
    <name>SightText</name>
    <message>
        <location filename="../ui/app/SightText.cpp" line="+11"/>
        <source>Only older (X11) apps are seen</source>
        <translation>Nur ältere (X11-)Apps sind sichtbar</translation>
    </message>
    <message>
        <location line="+2"/>
        <source>No apps can be seen on this desktop</source>
        <translation>Auf dieser Arbeitsfläche sind keine Apps sichtbar</translation>
    </message>
    <message>
        <location line="+2"/>
        <source>KDE has not let Lullwick see apps</source>
        <translation>KDE lässt Lullwick keine Apps sehen</translation>
    </message>
    <message>
        <location line="+2"/>
        <source>GNOME extension missing: no apps seen</source>
        <translation>GNOME-Erweiterung fehlt: keine Apps sichtbar</translation>
    </message>
    <message>
        <location line="+2"/>
        <source>GNOME extension off: no apps seen</source>
        <translation>GNOME-Erweiterung aus: keine Apps sichtbar</translation>
    </message>
    <message>
        <location line="+2"/>
        <source>GNOME extension refused (out of date): no apps seen</source>
        <translation>GNOME-Erweiterung abgelehnt (veraltet): keine Apps sichtbar</translation>
    </message>
    <message>
        <location line="+2"/>
        <source>GNOME extension refused (error): no apps seen</source>
        <translation>GNOME-Erweiterung abgelehnt (Fehler): keine Apps sichtbar</translation>
    </message>
    <message>
        <location line="+2"/>
        <source>Lost the desktop: no apps seen</source>
        <translation>Verbindung zur Arbeitsfläche verloren: keine Apps sichtbar</translation>
    </message>
    <message>
        <location line="+10"/>
        <source>Lullwick sees only the older (X11) apps on this desktop, the ones that run through XWayland. Apps made for Wayland are not listed and not tidied, because Lullwick has no way yet to see them on this desktop. To have every app tidied, log in to an X11 session.</source>
        <translation>Lullwick sieht auf dieser Arbeitsfläche nur die älteren (X11-)Apps, die über XWayland laufen. Für Wayland gemachte Apps werden nicht aufgeführt und nicht aufgeräumt, weil Lullwick sie auf dieser Arbeitsfläche noch nicht sehen kann. Damit jede App aufgeräumt wird, melden Sie sich an einer X11-Sitzung an.</translation>
    </message>
    <message>
        <location line="+5"/>
        <source>Lullwick cannot see the apps on this desktop, so it tidies nothing: this Wayland desktop offers Lullwick no way to list other apps&apos; windows. To use Lullwick, log in to an X11 session or to a desktop that Lullwick supports.</source>
        <translation>Lullwick kann die Apps auf dieser Arbeitsfläche nicht sehen und räumt daher nichts auf: Diese Wayland-Arbeitsfläche bietet Lullwick keinen Weg, die Fenster anderer Apps aufzulisten. Um Lullwick zu nutzen, melden Sie sich an einer X11-Sitzung oder an einer Arbeitsfläche an, die Lullwick unterstützt.</translation>
    </message>
    <message>
        <location line="+4"/>
        <source>KDE Plasma lists the open windows only for programs that their installed desktop file permits, and it has not permitted Lullwick, so Lullwick tidies nothing. Install Lullwick from its package, which puts app.lullwick.Lullwick.desktop in place, then quit Lullwick and start it again from the application menu.</source>
        <translation>KDE Plasma listet die offenen Fenster nur für Programme auf, denen ihre installierte Desktop-Datei es erlaubt, und Lullwick ist es nicht erlaubt, daher räumt Lullwick nichts auf. Installieren Sie Lullwick aus seinem Paket, das app.lullwick.Lullwick.desktop einrichtet, beenden Sie dann Lullwick und starten Sie es erneut aus dem Anwendungsmenü.</translation>
    </message>
    <message>
        <location line="+6"/>
        <source>On GNOME, Lullwick sees apps through its own GNOME Shell extension, which is not installed, so Lullwick tidies nothing. Install the extension that comes with Lullwick&apos;s package, then log out and log in again: GNOME loads a new extension only at the next login.</source>
        <translation>Unter GNOME sieht Lullwick Apps über seine eigene GNOME-Shell-Erweiterung, die nicht installiert ist, daher räumt Lullwick nichts auf. Installieren Sie die Erweiterung aus dem Paket von Lullwick, melden Sie sich dann ab und wieder an: GNOME lädt eine neue Erweiterung erst bei der nächsten Anmeldung.</translation>
    </message>
    <message>
        <location line="+5"/>
        <source>Lullwick&apos;s GNOME Shell extension is installed but not running, so Lullwick tidies nothing. Switch it on here. If it was installed during this session, GNOME loads it only at the next login: log out and log in again.</source>
        <translation>Die GNOME-Shell-Erweiterung von Lullwick ist installiert, läuft aber nicht, daher räumt Lullwick nichts auf. Schalten Sie sie hier ein. Wurde sie in dieser Sitzung installiert, lädt GNOME sie erst bei der nächsten Anmeldung: Melden Sie sich ab und wieder an.</translation>
    </message>
    <message>
        <location line="+4"/>
        <source>GNOME Shell refused Lullwick&apos;s extension as out of date: it is not made for this version of GNOME, so Lullwick tidies nothing. Update Lullwick to a version that supports this GNOME (its package brings the extension for it), then log out and log in again.</source>
        <translation>GNOME Shell hat die Erweiterung von Lullwick als veraltet abgelehnt: Sie ist nicht für diese GNOME-Version gemacht, daher räumt Lullwick nichts auf. Aktualisieren Sie Lullwick auf eine Version, die dieses GNOME unterstützt (ihr Paket bringt die passende Erweiterung mit), und melden Sie sich dann ab und wieder an.</translation>
    </message>
    <message>
        <location line="+5"/>
        <source>GNOME Shell refused Lullwick&apos;s extension because it failed to start, so Lullwick tidies nothing. Update Lullwick to a version that supports this GNOME (its package brings the extension for it), then log out and log in again. The Extensions app shows the error.</source>
        <translation>GNOME Shell hat die Erweiterung von Lullwick abgelehnt, weil sie nicht starten konnte, daher räumt Lullwick nichts auf. Aktualisieren Sie Lullwick auf eine Version, die dieses GNOME unterstützt (ihr Paket bringt die passende Erweiterung mit), und melden Sie sich dann ab und wieder an. Die App „Erweiterungen“ zeigt den Fehler.</translation>
    </message>
    <message>
        <location line="+5"/>
        <source>Lullwick lost its connection to the desktop and no longer sees apps, so it tidies nothing. Quit Lullwick and start it again.</source>
        <translation>Lullwick hat die Verbindung zur Arbeitsfläche verloren und sieht keine Apps mehr, daher räumt es nichts auf. Beenden Sie Lullwick und starten Sie es erneut.</translation>
    </message>
    <message>
        <location line="+7"/>
        <source>Switch On &amp;Extension</source>
        <translation>Erweiterung e&amp;inschalten</translation>
    </message>
    <message>
        <location line="+5"/>
        <source>This desktop shows no tray icons, so Lullwick has no icon there and opens this window instead. Lullwick keeps working while the window is closed; start it again to reopen the window.</source>
        <translation>Diese Arbeitsfläche zeigt keine Symbole im Systemabschnitt der Kontrollleiste, daher hat Lullwick dort kein Symbol und öffnet stattdessen dieses Fenster. Lullwick arbeitet weiter, während das Fenster geschlossen ist; starten Sie es erneut, um das Fenster wieder zu öffnen.</translation>
    </message>
    <message>
        <location line="+5"/>
        <source>GNOME shows tray icons with the &quot;AppIndicator and KStatusNotifierItem Support&quot; extension (package gnome-shell-extension-appindicator): install and switch it on, then log out and log in again.</source>
        <translation>GNOME zeigt Symbole im Systemabschnitt mit der Erweiterung „AppIndicator and KStatusNotifierItem Support“ (Paket gnome-shell-extension-appindicator): Installieren und schalten Sie sie ein, melden Sie sich dann ab und wieder an.</translation>
    </message>
    <message>
        <location line="+12"/>
        <source>Only Older Apps Are Seen</source>
        <translation>Nur ältere Apps sind sichtbar</translation>
    </message>
    <message>
        <location line="+2"/>
        <source>No Apps Can Be Seen</source>
        <translation>Keine Apps sichtbar</translation>
    </message>
    <message>
        <location line="+9"/>
        <source>Older (X11) apps without a rule of their own show up here; apps made for Wayland do not. The notice at the top of this window says more.</source>
        <translation>Ältere (X11-)Apps ohne eigene Regel erscheinen hier, für Wayland gemachte Apps nicht. Der Hinweis oben in diesem Fenster sagt mehr.</translation>
    </message>
    <message>
        <location line="+3"/>
        <source>Lullwick cannot see the apps on this desktop, so none show up here. The notice at the top of this window says why and what to do.</source>
        <translation>Lullwick kann die Apps auf dieser Arbeitsfläche nicht sehen, daher erscheinen hier keine. Der Hinweis oben in diesem Fenster sagt, warum und was zu tun ist.</translation>
    </message>
</context>
<context>
    <name>UpdateDialogs</name>
    <message>
        <location filename="../ui/updater/MessageBoxUpdateDialogs.cpp" line="+16"/>
        <source>Lullwick Update</source>
        <translation>Lullwick-Update</translation>
    </message>
    <message>
        <location line="+24"/>
        <source>Lullwick %1 is available. You have %2.</source>
        <translation>Lullwick %1 ist verfügbar. Sie haben %2.</translation>
    </message>
    <message>
        <location line="+2"/>
        <source>The download page opens in your browser.</source>
        <translation>Die Download-Seite öffnet sich in Ihrem Browser.</translation>
    </message>
    <message>
        <location line="+3"/>
        <source>Open Download Page</source>
        <translation>Download-Seite öffnen</translation>
    </message>
    <message>
        <location line="+2"/>
        <source>Later</source>
        <translation>Später</translation>
    </message>
    <message>
        <location line="+11"/>
        <source>Lullwick %1 is the newest version.</source>
        <translation>Lullwick %1 ist die neueste Version.</translation>
    </message>
    <message>
        <location line="+9"/>
        <source>Checking for updates failed.</source>
        <translation>Die Suche nach Updates ist fehlgeschlagen.</translation>
    </message>
</context>
<context>
    <name>XdgLoginItemService</name>
    <message>
        <location filename="../ui/system/XdgLoginItemService.cpp" line="+50"/>
        <source>%1 %2: %3</source>
        <translation>%1 %2: %3</translation>
    </message>
    <message>
        <location line="+81"/>
        <source>The Lullwick program file could not be found.</source>
        <translation>Die Programmdatei von Lullwick wurde nicht gefunden.</translation>
    </message>
    <message>
        <location line="+7"/>
        <source>%1 was not made by Lullwick and was left as it is. Move it elsewhere, then try again.</source>
        <translation>%1 stammt nicht von Lullwick und wurde so belassen. Verschieben Sie die Datei und versuchen Sie es erneut.</translation>
    </message>
    <message>
        <location line="+8"/>
        <source>Cannot create</source>
        <translation>Anlegen nicht möglich:</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>not a writable folder</source>
        <translation>kein beschreibbarer Ordner</translation>
    </message>
    <message>
        <location line="+14"/>
        <location line="+5"/>
        <source>Cannot write</source>
        <translation>Schreiben nicht möglich:</translation>
    </message>
    <message>
        <location line="+12"/>
        <source>Cannot remove</source>
        <translation>Entfernen nicht möglich:</translation>
    </message>
</context>
<context>
    <name>lullwick::AboutView</name>
    <message>
        <location filename="../ui/about/AboutView.cpp" line="+69"/>
        <source>Unknown</source>
        <translation>Unbekannt</translation>
    </message>
    <message>
        <location line="+45"/>
        <source>Version %1 (%2)</source>
        <translation>Version %1 (%2)</translation>
    </message>
    <message>
        <location line="+4"/>
        <source>Hides or quits the apps you haven’t used for a while.</source>
        <translation>Blendet Apps aus, die Sie eine Weile nicht benutzt haben, oder beendet sie.</translation>
    </message>
    <message>
        <location line="+12"/>
        <source>Made by the Lullwick project, free software for Linux desktops.</source>
        <translation>Vom Lullwick-Projekt, freie Software für Linux-Arbeitsflächen.</translation>
    </message>
    <message>
        <location line="+7"/>
        <source>Application</source>
        <translation>Anwendung</translation>
    </message>
    <message>
        <location line="+2"/>
        <source>Version</source>
        <translation>Version</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>Build</source>
        <translation>Build</translation>
    </message>
    <message>
        <location line="+12"/>
        <source>Help</source>
        <translation>Hilfe</translation>
    </message>
    <message>
        <location line="+2"/>
        <source>&amp;Open the Lullwick website</source>
        <translation>Die Lullwick-&amp;Website öffnen</translation>
    </message>
    <message>
        <location line="+42"/>
        <source>&amp;Source code</source>
        <translation>&amp;Quelltext</translation>
    </message>
    <message>
        <location line="-34"/>
        <source>Open the Lullwick website in your browser.</source>
        <translation>Die Lullwick-Website in Ihrem Browser öffnen.</translation>
    </message>
    <message>
        <location line="-20"/>
        <source>App ID</source>
        <translation>App-ID</translation>
    </message>
    <message>
        <location line="+3"/>
        <source>Requires</source>
        <translation>Benötigt</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>Linux kernel %1 or newer</source>
        <translation>Linux-Kernel %1 oder neuer</translation>
    </message>
    <message>
        <location line="+23"/>
        <source>The website explains how rules work, shows what the log means and answers common questions.</source>
        <translation>Die Website erklärt, wie Regeln wirken, was das Protokoll bedeutet, und beantwortet häufige Fragen.</translation>
    </message>
    <message>
        <location line="+9"/>
        <source>Contact</source>
        <translation>Kontakt</translation>
    </message>
    <message>
        <location line="+3"/>
        <source>The Lullwick project</source>
        <translation>Das Lullwick-Projekt</translation>
    </message>
    <message>
        <location line="+5"/>
        <source>A quiet helper that keeps the desktop tidy.</source>
        <translation>Ein stiller Helfer, der die Arbeitsfläche aufgeräumt hält.</translation>
    </message>
    <message>
        <location line="+21"/>
        <source>Made in the open, for Linux desktops.</source>
        <translation>Offen entwickelt, für Linux-Arbeitsflächen.</translation>
    </message>
</context>
<context>
    <name>lullwick::AppcastUpdater</name>
    <message>
        <location filename="../ui/updater/AppcastUpdater.cpp" line="+144"/>
        <source>The update feed address is not a secure (HTTPS) address.</source>
        <translation>Die Adresse der Update-Quelle ist keine sichere (HTTPS-)Adresse.</translation>
    </message>
    <message>
        <location line="+23"/>
        <source>The update server sent an answer that Lullwick does not accept.</source>
        <translation>Der Update-Server hat eine Antwort geschickt, die Lullwick nicht annimmt.</translation>
    </message>
    <message>
        <location line="+3"/>
        <source>The update server answered with status %1.</source>
        <translation>Der Update-Server hat mit Status %1 geantwortet.</translation>
    </message>
    <message>
        <location line="+3"/>
        <source>The update server could not be reached: %1</source>
        <translation>Der Update-Server war nicht erreichbar: %1</translation>
    </message>
</context>
<context>
    <name>lullwick::FreedMemoryBanner</name>
    <message>
        <location filename="../ui/log/FreedMemoryBanner.cpp" line="+23"/>
        <source>&amp;Reset…</source>
        <translation>&amp;Zurücksetzen …</translation>
    </message>
    <message>
        <location line="+27"/>
        <source>Start counting freed memory from zero.</source>
        <translation>Den freigegebenen Speicher wieder ab null zählen.</translation>
    </message>
</context>
<context>
    <name>lullwick::GeneralView</name>
    <message>
        <location filename="../ui/general/GeneralView.cpp" line="+36"/>
        <source>Allow Lullwick in System Settings → General → Login Items.</source>
        <translation>Erlauben Sie Lullwick in den Systemeinstellungen → Allgemein → Anmeldeobjekte.</translation>
    </message>
    <message>
        <location line="-6"/>
        <source>Open at &amp;Login</source>
        <translation>Bei der &amp;Anmeldung öffnen</translation>
    </message>
    <message>
        <location line="+11"/>
        <source>Open Login &amp;Items</source>
        <translation>Anmelde&amp;objekte öffnen</translation>
    </message>
    <message>
        <location line="+7"/>
        <source>Leave apps alone while they play &amp;sound or use the microphone</source>
        <translation>Apps unberührt lassen, während sie &amp;Ton abspielen oder das Mikrofon nutzen</translation>
    </message>
    <message>
        <location line="+8"/>
        <source>Quit idle apps sooner when &amp;memory is short</source>
        <translation>Ungenutzte Apps früher beenden, wenn der &amp;Speicher knapp ist</translation>
    </message>
    <message>
        <location line="+3"/>
        <source>Before the system runs out of memory, apps ruled to quit that have been unused for at least 5 minutes are asked to quit, one at a time, so that they can save their work. Apps in front, playing sound or ruled to hide are never asked.</source>
        <translation>Bevor dem System der Arbeitsspeicher ausgeht, werden Apps mit der Regel „Beenden“, die seit mindestens 5 Minuten ungenutzt sind, nacheinander gebeten, sich zu beenden, damit sie ihre Arbeit sichern können. Apps im Vordergrund, Apps, die Ton abspielen, und Apps mit der Regel „Ausblenden“ werden nie gefragt.</translation>
    </message>
    <message>
        <location line="+9"/>
        <source>&amp;Notify when Lullwick quits an app</source>
        <translation>Mitteilung &amp;zeigen, wenn Lullwick eine App beendet</translation>
    </message>
    <message>
        <location line="+6"/>
        <source>Check for Updates &amp;Automatically</source>
        <translation>Automatisch nach &amp;Updates suchen</translation>
    </message>
    <message>
        <location line="+6"/>
        <source>Also receive &amp;beta versions</source>
        <translation>Auch &amp;Beta-Versionen erhalten</translation>
    </message>
    <message>
        <location line="+8"/>
        <source>Beta versions can be less stable. Turning this off keeps an installed beta until a newer stable version is available.</source>
        <translation>Beta-Versionen können weniger stabil sein. Schalten Sie dies aus, bleibt eine installierte Beta, bis eine neuere stabile Version verfügbar ist.</translation>
    </message>
    <message>
        <location line="+21"/>
        <source>Lullwick observes running apps and which is in front, and estimates memory before a quit. It does not read windows, documents or keystrokes. Update checks send no system profile.</source>
        <translation>Lullwick beobachtet laufende Apps und welche im Vordergrund ist, und schätzt vor dem Beenden den Speicher. Es liest keine Fenster, Dokumente oder Tastatureingaben. Die Suche nach Updates sendet kein Systemprofil.</translation>
    </message>
    <message>
        <location line="+3"/>
        <source>Lullwick observes running apps and which is in front, and estimates memory before a quit. It does not read windows, documents or keystrokes.</source>
        <translation>Lullwick beobachtet laufende Apps und welche im Vordergrund ist, und schätzt vor dem Beenden den Speicher. Es liest keine Fenster, Dokumente oder Tastatureingaben.</translation>
    </message>
    <message>
        <location line="+39"/>
        <source>Could not change Open at Login: </source>
        <translation>„Bei der Anmeldung öffnen“ konnte nicht geändert werden: </translation>
    </message>
</context>
<context>
    <name>lullwick::InstalledAppsDialog</name>
    <message>
        <location filename="../ui/apps/InstalledAppsDialog.cpp" line="+53"/>
        <source>Add Apps</source>
        <translation>Apps hinzufügen</translation>
    </message>
    <message>
        <location line="+2"/>
        <source>Choose the apps to give a rule of their own.</source>
        <translation>Wählen Sie die Apps, die eine eigene Regel bekommen sollen.</translation>
    </message>
    <message>
        <location line="+4"/>
        <source>Search</source>
        <translation>Suchen</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>Search installed apps</source>
        <translation>Installierte Apps durchsuchen</translation>
    </message>
    <message>
        <location line="+5"/>
        <source>Installed apps</source>
        <translation>Installierte Apps</translation>
    </message>
    <message>
        <location line="+36"/>
        <source>&amp;Browse Files…</source>
        <translation>&amp;Dateien durchsuchen …</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>Choose the desktop file of an app that is not listed.</source>
        <translation>Die Desktop-Datei einer App wählen, die nicht aufgeführt ist.</translation>
    </message>
    <message>
        <location line="+2"/>
        <source>&amp;Add</source>
        <translation>&amp;Hinzufügen</translation>
    </message>
</context>
<context>
    <name>lullwick::LogModel</name>
    <message>
        <location filename="../ui/log/LogModel.cpp" line="+101"/>
        <source>%1: %2, %3. %4</source>
        <translation>%1: %2, %3. %4</translation>
    </message>
</context>
<context>
    <name>lullwick::LogRow</name>
    <message>
        <location filename="../ui/log/LogRow.cpp" line="+242"/>
        <source>Memory the app used just before it was asked to quit.</source>
        <translation>Speicher, den die App kurz vor der Bitte zum Beenden belegte.</translation>
    </message>
</context>
<context>
    <name>lullwick::LogView</name>
    <message>
        <location filename="../ui/log/LogView.cpp" line="+33"/>
        <source>All</source>
        <translation>Alle</translation>
    </message>
    <message>
        <location line="+0"/>
        <source>Problems</source>
        <translation>Probleme</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>&amp;Clear Log…</source>
        <translation>Protokoll &amp;leeren …</translation>
    </message>
    <message>
        <location line="+10"/>
        <source>The saved log could not be read and has been kept. New entries are available only until Lullwick quits. Restore the log from a backup or contact support.</source>
        <translation>Das gespeicherte Protokoll konnte nicht gelesen werden und wurde aufbewahrt. Neue Einträge gibt es nur, bis Lullwick beendet wird. Stellen Sie das Protokoll aus einer Sicherung wieder her oder wenden Sie sich an den Support.</translation>
    </message>
    <message>
        <location line="+21"/>
        <source>Show</source>
        <translation>Anzeigen</translation>
    </message>
    <message>
        <location line="+14"/>
        <source>Log</source>
        <translation>Protokoll</translation>
    </message>
    <message>
        <location line="+50"/>
        <source>Reopened</source>
        <translation>Wieder geöffnet</translation>
    </message>
    <message>
        <location line="+6"/>
        <source>Can&apos;t reopen: the app did not start.</source>
        <translation>Kann nicht wieder geöffnet werden: Die App ist nicht gestartet.</translation>
    </message>
    <message>
        <location line="+2"/>
        <source>Can&apos;t reopen: the app runs in a terminal, and no terminal was found.</source>
        <translation>Kann nicht wieder geöffnet werden: Die App läuft in einem Terminal, und es wurde keins gefunden.</translation>
    </message>
    <message>
        <location line="+38"/>
        <source>Reopen</source>
        <translation>Wieder öffnen</translation>
    </message>
    <message>
        <location line="+3"/>
        <source>Reopen %1</source>
        <translation>%1 wieder öffnen</translation>
    </message>
    <message>
        <location line="+93"/>
        <source>No Problems</source>
        <translation>Keine Probleme</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>Every hide and quit worked.</source>
        <translation>Jedes Ausblenden und Beenden hat geklappt.</translation>
    </message>
    <message>
        <location line="+3"/>
        <source>Nothing Tidied Yet</source>
        <translation>Noch nichts aufgeräumt</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>Apps Lullwick hides or quits show up here, with whether it worked.</source>
        <translation>Apps, die Lullwick ausblendet oder beendet, erscheinen hier, mit dem Ergebnis.</translation>
    </message>
    <message>
        <location line="+10"/>
        <source>Clear the log?</source>
        <translation>Das Protokoll leeren?</translation>
    </message>
    <message numerus="yes">
        <location line="+2"/>
        <source>This removes all %n entries. Your rules and the memory freed so far stay as they are.</source>
        <translation>
            <numerusform>Dies entfernt den %n Eintrag. Ihre Regeln und der bisher freigegebene Speicher bleiben, wie sie sind.</numerusform>
            <numerusform>Dies entfernt alle %n Einträge. Ihre Regeln und der bisher freigegebene Speicher bleiben, wie sie sind.</numerusform>
        </translation>
    </message>
    <message>
        <location line="+3"/>
        <source>&amp;Clear Log</source>
        <translation>Protokoll &amp;leeren</translation>
    </message>
    <message>
        <location line="+21"/>
        <source>&amp;Reset Count</source>
        <translation>Zählung &amp;zurücksetzen</translation>
    </message>
    <message>
        <location line="-3"/>
        <source>Start counting freed memory again?</source>
        <translation>Freigegebenen Speicher neu zählen?</translation>
    </message>
    <message>
        <location line="-176"/>
        <source>Can&apos;t reopen: Lullwick does not know how to start this app.</source>
        <translation>Kann nicht wieder geöffnet werden: Lullwick weiß nicht, wie diese App gestartet wird.</translation>
    </message>
    <message>
        <location line="+178"/>
        <source>The total goes back to zero. The log itself stays.</source>
        <translation>Die Summe geht auf null zurück. Das Protokoll selbst bleibt.</translation>
    </message>
</context>
<context>
    <name>lullwick::LullwickBusService</name>
    <message>
        <location filename="../ui/app/LullwickBusService.cpp" line="+41"/>
        <source>The tab is one of apps, running, log, general or about.</source>
        <translation>Der Reiter ist apps, running, log, general oder about.</translation>
    </message>
    <message>
        <location line="+9"/>
        <source>Saved rules could not be read; tidying stays off.</source>
        <translation>Gespeicherte Regeln konnten nicht gelesen werden; das Aufräumen bleibt aus.</translation>
    </message>
    <message>
        <location line="+9"/>
        <source>The pause length is one of 15m, 1h, 3h or tomorrow.</source>
        <translation>Die Pausenlänge ist 15m, 1h, 3h oder tomorrow.</translation>
    </message>
    <message>
        <location line="+5"/>
        <source>Saved rules could not be read.</source>
        <translation>Gespeicherte Regeln konnten nicht gelesen werden.</translation>
    </message>
    <message>
        <location line="+4"/>
        <source>Tidying is off; there is nothing to pause.</source>
        <translation>Das Aufräumen ist aus; es gibt nichts zu pausieren.</translation>
    </message>
</context>
<context>
    <name>lullwick::MenuContent</name>
    <message>
        <location filename="../ui/menu/MenuContent.cpp" line="+36"/>
        <source>&amp;15 Minutes</source>
        <translation>&amp;15 Minuten</translation>
    </message>
    <message>
        <location line="+2"/>
        <source>1 &amp;Hour</source>
        <translation>1 &amp;Stunde</translation>
    </message>
    <message>
        <location line="+2"/>
        <source>&amp;3 Hours</source>
        <translation>&amp;3 Stunden</translation>
    </message>
    <message>
        <location line="+4"/>
        <source>Until &amp;Tomorrow</source>
        <translation>Bis &amp;morgen</translation>
    </message>
    <message>
        <location line="+23"/>
        <source>&amp;Pause</source>
        <translation>&amp;Pause</translation>
    </message>
    <message>
        <location line="+17"/>
        <source>&amp;Tidy Idle Apps</source>
        <translation>&amp;Ungenutzte Apps aufräumen</translation>
    </message>
    <message>
        <location line="+5"/>
        <source>Resume &amp;Now</source>
        <translation>Jetzt &amp;fortsetzen</translation>
    </message>
    <message>
        <location line="+5"/>
        <source>&amp;Apps…</source>
        <translation>&amp;Apps …</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>R&amp;unning Apps…</source>
        <translation>&amp;Laufende Apps …</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>&amp;Log…</source>
        <translation>Pr&amp;otokoll …</translation>
    </message>
    <message>
        <location line="+5"/>
        <source>A&amp;bout Lullwick</source>
        <translation>Über Lullw&amp;ick</translation>
    </message>
    <message>
        <location line="+2"/>
        <source>&amp;Settings…</source>
        <translation>&amp;Einstellungen …</translation>
    </message>
    <message>
        <location line="+2"/>
        <source>&amp;Quit Lullwick</source>
        <translation>Lullwick &amp;beenden</translation>
    </message>
    <message>
        <location line="+69"/>
        <source>Saved rules could not be read</source>
        <translation>Gespeicherte Regeln konnten nicht gelesen werden</translation>
    </message>
    <message>
        <location line="+3"/>
        <source>Lullwick is off</source>
        <translation>Lullwick ist aus</translation>
    </message>
    <message>
        <location line="+3"/>
        <source>Paused until %1</source>
        <translation>Pausiert bis %1</translation>
    </message>
    <message>
        <location line="+8"/>
        <source>Memory is short · quitting idle apps sooner</source>
        <translation>Arbeitsspeicher knapp · beendet ungenutzte Apps früher</translation>
    </message>
    <message numerus="yes">
        <location line="+3"/>
        <source>Memory is short · asked %n idle apps to quit</source>
        <translation>
            <numerusform>Arbeitsspeicher knapp · %n ungenutzte App gebeten, sich zu beenden</numerusform>
            <numerusform>Arbeitsspeicher knapp · %n ungenutzte Apps gebeten, sich zu beenden</numerusform>
        </translation>
    </message>
    <message>
        <location line="+8"/>
        <source>Tidying all idle apps</source>
        <translation>Räumt alle ungenutzten Apps auf</translation>
    </message>
    <message>
        <location line="+3"/>
        <location line="+11"/>
        <source>No apps to tidy yet</source>
        <translation>Noch keine Apps zum Aufräumen</translation>
    </message>
    <message numerus="yes">
        <location line="-8"/>
        <source>Tidying %n apps</source>
        <translation>
            <numerusform>Räumt %n App auf</numerusform>
            <numerusform>Räumt %n Apps auf</numerusform>
        </translation>
    </message>
    <message>
        <location line="+4"/>
        <source>Previewing other apps</source>
        <translation>Vorschau für andere Apps</translation>
    </message>
    <message numerus="yes">
        <location line="+2"/>
        <source>Tidying %n · previewing others</source>
        <translation>
            <numerusform>Räumt %n auf · Vorschau für andere</numerusform>
            <numerusform>Räumt %n auf · Vorschau für andere</numerusform>
        </translation>
    </message>
    <message>
        <location line="+17"/>
        <source>%1 &amp;memory freed by quitting apps</source>
        <translation>%1 &amp;Speicher durch Beenden von Apps freigegeben</translation>
    </message>
    <message>
        <location line="+11"/>
        <source>Up&amp;date Available…</source>
        <translation>Up&amp;date verfügbar …</translation>
    </message>
    <message>
        <location line="+0"/>
        <source>Check for Up&amp;dates…</source>
        <translation>Nach Up&amp;dates suchen …</translation>
    </message>
</context>
<context>
    <name>lullwick::MinuteField</name>
    <message>
        <location filename="../ui/widgets/MinuteField.cpp" line="+91"/>
        <source>after</source>
        <translation>nach</translation>
    </message>
    <message>
        <location line="+2"/>
        <source>Minutes</source>
        <translation>Minuten</translation>
    </message>
    <message>
        <location line="+4"/>
        <source>min</source>
        <translation>Min.</translation>
    </message>
    <message numerus="yes">
        <location line="+17"/>
        <source>%n minutes</source>
        <translation>
            <numerusform>%n Minute</numerusform>
            <numerusform>%n Minuten</numerusform>
        </translation>
    </message>
</context>
<context>
    <name>lullwick::OtherAppsRow</name>
    <message>
        <location filename="../ui/apps/OtherAppsRow.cpp" line="+18"/>
        <source>Leave Alone</source>
        <translation>In Ruhe lassen</translation>
    </message>
    <message>
        <location line="+0"/>
        <source>Preview</source>
        <translation>Vorschau</translation>
    </message>
    <message>
        <location line="+0"/>
        <source>Hide</source>
        <translation>Ausblenden</translation>
    </message>
    <message>
        <location line="+0"/>
        <source>Quit</source>
        <translation>Beenden</translation>
    </message>
    <message>
        <location line="+5"/>
        <location line="+2"/>
        <source>All other apps</source>
        <translation>Alle anderen Apps</translation>
    </message>
    <message>
        <location line="+31"/>
        <source>Minutes before other apps are asked to quit</source>
        <translation>Minuten, bis andere Apps zum Beenden aufgefordert werden</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>Minutes before other apps are hidden</source>
        <translation>Minuten, bis andere Apps ausgeblendet werden</translation>
    </message>
</context>
<context>
    <name>lullwick::QuitNotices</name>
    <message>
        <location filename="../ui/log/QuitNotices.cpp" line="+63"/>
        <source>%1 was quit</source>
        <translation>%1 wurde beendet</translation>
    </message>
    <message numerus="yes">
        <location line="+2"/>
        <source>Memory was short; it had not been used for %n min.</source>
        <translation>
            <numerusform>Der Speicher wurde knapp; sie war seit %n Min. ungenutzt.</numerusform>
            <numerusform>Der Speicher wurde knapp; sie war seit %n Min. ungenutzt.</numerusform>
        </translation>
    </message>
    <message numerus="yes">
        <location line="+2"/>
        <source>Lullwick quit it after %n min unused.</source>
        <translation>
            <numerusform>Lullwick hat sie nach %n Min. ohne Nutzung beendet.</numerusform>
            <numerusform>Lullwick hat sie nach %n Min. ohne Nutzung beendet.</numerusform>
        </translation>
    </message>
    <message>
        <location line="+4"/>
        <source>Reopen</source>
        <translation>Wieder öffnen</translation>
    </message>
</context>
<context>
    <name>lullwick::RuleRow</name>
    <message>
        <location filename="../ui/apps/RuleRow.cpp" line="+55"/>
        <source>Hide</source>
        <translation>Ausblenden</translation>
    </message>
    <message>
        <location line="+0"/>
        <source>Quit</source>
        <translation>Beenden</translation>
    </message>
    <message>
        <location line="+0"/>
        <source>Never</source>
        <translation>Nie</translation>
    </message>
    <message>
        <location line="+60"/>
        <source>Action for %1</source>
        <translation>Aktion für %1</translation>
    </message>
    <message>
        <location line="+2"/>
        <source>Hide %1</source>
        <translation>%1 ausblenden</translation>
    </message>
    <message>
        <location line="+0"/>
        <source>Quit %1</source>
        <translation>%1 beenden</translation>
    </message>
    <message>
        <location line="+0"/>
        <source>Never tidy %1</source>
        <translation>%1 nie aufräumen</translation>
    </message>
    <message>
        <location line="+6"/>
        <source>%1: hide after %2 min unused</source>
        <translation>%1: ausblenden nach %2 Min. ungenutzt</translation>
    </message>
    <message>
        <location line="+3"/>
        <source>%1: quit after %2 min unused</source>
        <translation>%1: beenden nach %2 Min. ungenutzt</translation>
    </message>
    <message>
        <location line="+3"/>
        <source>%1: never tidied</source>
        <translation>%1: nie aufgeräumt</translation>
    </message>
    <message>
        <location line="+5"/>
        <source>Minutes before %1 is tidied</source>
        <translation>Minuten, bis %1 aufgeräumt wird</translation>
    </message>
</context>
<context>
    <name>lullwick::RulesView</name>
    <message>
        <location filename="../ui/apps/RulesView.cpp" line="+42"/>
        <source>Add &amp;Running App</source>
        <translation>&amp;Laufende App hinzufügen</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>Add A&amp;pp…</source>
        <translation>A&amp;pp hinzufügen …</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>Add &amp;Defaults</source>
        <translation>&amp;Standardregeln hinzufügen</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>Re&amp;move</source>
        <translation>&amp;Entfernen</translation>
    </message>
    <message>
        <location line="+5"/>
        <source>Apps you have not used for a while are hidden or asked to quit. The app in front is never touched. Choose Never to keep an app out of the rule for other apps.</source>
        <translation>Apps, die Sie eine Weile nicht benutzt haben, werden ausgeblendet oder gebeten, sich zu beenden. Die App im Vordergrund bleibt immer unberührt. Wählen Sie Nie, um eine App von der Regel für andere Apps auszunehmen.</translation>
    </message>
    <message>
        <location line="+12"/>
        <source>Rules</source>
        <translation>Regeln</translation>
    </message>
    <message>
        <location line="+123"/>
        <source>No Apps Yet</source>
        <translation>Noch keine Apps</translation>
    </message>
    <message>
        <location line="+2"/>
        <source>Add an app to give it its own rule, or Never.</source>
        <translation>Fügen Sie eine App hinzu, um ihr eine eigene Regel oder Nie zu geben.</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>Add an app such as Slack or Mail.</source>
        <translation>Fügen Sie eine App wie Slack oder Mail hinzu.</translation>
    </message>
</context>
<context>
    <name>lullwick::SettingsView</name>
    <message>
        <location filename="../ui/settings/SettingsView.cpp" line="+86"/>
        <source>Saved Rules Could Not Be Read</source>
        <translation>Gespeicherte Regeln konnten nicht gelesen werden</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>Tidying is paused and your saved settings have been kept. Restore the settings from a backup or contact support.</source>
        <translation>Das Aufräumen pausiert, und Ihre gespeicherten Einstellungen wurden aufbewahrt. Stellen Sie die Einstellungen aus einer Sicherung wieder her oder wenden Sie sich an den Support.</translation>
    </message>
    <message>
        <location line="+7"/>
        <source>Tidying Is Paused</source>
        <translation>Das Aufräumen pausiert</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>Saved rules could not be read. See the Apps tab for details.</source>
        <translation>Gespeicherte Regeln konnten nicht gelesen werden. Einzelheiten im Reiter Apps.</translation>
    </message>
</context>
<context>
    <name>lullwick::SettingsWindow</name>
    <message>
        <location filename="../ui/settings/SettingsWindow.cpp" line="+21"/>
        <source>Lullwick Settings</source>
        <translation>Lullwick-Einstellungen</translation>
    </message>
    <message>
        <location line="+7"/>
        <source>Quit Lullwick</source>
        <translation>Lullwick beenden</translation>
    </message>
</context>
<context>
    <name>lullwick::SingleInstance</name>
    <message>
        <location filename="../ui/system/SingleInstance.cpp" line="+179"/>
        <source>Lullwick is already running (process %1) but did not answer, so its window could not be shown.</source>
        <translation>Lullwick läuft bereits (Prozess %1), hat aber nicht geantwortet, daher konnte sein Fenster nicht gezeigt werden.</translation>
    </message>
    <message>
        <location line="+3"/>
        <source>Lullwick is already running but did not answer, so its window could not be shown.</source>
        <translation>Lullwick läuft bereits, hat aber nicht geantwortet, daher konnte sein Fenster nicht gezeigt werden.</translation>
    </message>
    <message>
        <location line="+7"/>
        <source>Lullwick cannot start: the lock file %1 cannot be made or taken over, and no running Lullwick answered at %2.</source>
        <translation>Lullwick kann nicht starten: Die Sperrdatei %1 lässt sich weder anlegen noch übernehmen, und unter %2 hat kein laufendes Lullwick geantwortet.</translation>
    </message>
</context>
<context>
    <name>lullwick::UnruledAppRow</name>
    <message>
        <location filename="../ui/running/UnruledAppRow.cpp" line="+24"/>
        <source>Hide</source>
        <translation>Ausblenden</translation>
    </message>
    <message>
        <location line="+0"/>
        <source>Quit</source>
        <translation>Beenden</translation>
    </message>
    <message>
        <location line="+0"/>
        <source>Never</source>
        <translation>Nie</translation>
    </message>
    <message>
        <location line="+43"/>
        <source>Undo: remove the rule, so the rule for other apps decides again.</source>
        <translation>Rückgängig: die Regel entfernen, damit wieder die Regel für andere Apps entscheidet.</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>Undo rule for %1</source>
        <translation>Regel für %1 rückgängig machen</translation>
    </message>
    <message>
        <location line="+3"/>
        <source>Rule for %1</source>
        <translation>Regel für %1</translation>
    </message>
    <message>
        <location line="+2"/>
        <source>Hide %1</source>
        <translation>%1 ausblenden</translation>
    </message>
    <message>
        <location line="+0"/>
        <source>Quit %1</source>
        <translation>%1 beenden</translation>
    </message>
    <message>
        <location line="+0"/>
        <source>Never tidy %1</source>
        <translation>%1 nie aufräumen</translation>
    </message>
    <message>
        <location line="+2"/>
        <source>Give %1 its own rule. You can change it later on the Apps tab.</source>
        <translation>%1 eine eigene Regel geben. Sie können sie später im Reiter Apps ändern.</translation>
    </message>
    <message>
        <location line="+3"/>
        <source>Minutes before %1 is tidied</source>
        <translation>Minuten, bis %1 aufgeräumt wird</translation>
    </message>
    <message>
        <location line="+41"/>
        <source>%1: %2</source>
        <translation>%1: %2</translation>
    </message>
</context>
<context>
    <name>lullwick::UnruledAppsView</name>
    <message>
        <location filename="../ui/running/UnruledAppsView.cpp" line="+53"/>
        <source>Running apps without a rule</source>
        <translation>Laufende Apps ohne Regel</translation>
    </message>
    <message>
        <location line="+86"/>
        <source>Every Running App Has a Rule</source>
        <translation>Jede laufende App hat eine Regel</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>Apps you open without a rule of their own show up here.</source>
        <translation>Apps, die Sie ohne eigene Regel öffnen, erscheinen hier.</translation>
    </message>
    <message>
        <location line="-78"/>
        <source>Open the Apps tab, where the rule for all other apps is set.</source>
        <translation>Den Reiter Apps öffnen, wo die Regel für alle anderen Apps eingestellt wird.</translation>
    </message>
    <message>
        <location line="-21"/>
        <source>&amp;Change Rule for Other Apps…</source>
        <translation>&amp;Regel für andere Apps ändern …</translation>
    </message>
    <message numerus="yes">
        <location line="+109"/>
        <source>%n apps without a rule</source>
        <translation>
            <numerusform>%n App ohne Regel</numerusform>
            <numerusform>%n Apps ohne Regel</numerusform>
        </translation>
    </message>
</context>
<context>
    <name>lullwick::WelcomeWindow</name>
    <message>
        <location filename="../ui/welcome/WelcomeWindow.cpp" line="+22"/>
        <source>Leave Alone</source>
        <translation>In Ruhe lassen</translation>
    </message>
    <message>
        <location line="+0"/>
        <source>Preview</source>
        <translation>Vorschau</translation>
    </message>
    <message>
        <location line="+0"/>
        <source>Hide</source>
        <translation>Ausblenden</translation>
    </message>
    <message>
        <location line="+0"/>
        <source>Quit</source>
        <translation>Beenden</translation>
    </message>
    <message>
        <location line="+4"/>
        <location line="+11"/>
        <source>Welcome to Lullwick</source>
        <translation>Willkommen bei Lullwick</translation>
    </message>
    <message>
        <location line="+9"/>
        <source>Lullwick lives in the tray. It hides or politely quits the apps you have not used for a while, after the minutes you choose. The app in front is never touched, and neither is an app that plays sound or runs a command in its terminal.</source>
        <translation>Lullwick wohnt im Infobereich. Es blendet Apps, die Sie eine Weile nicht benutzt haben, nach den Minuten Ihrer Wahl aus oder bittet sie höflich, sich zu beenden. Die App im Vordergrund bleibt immer in Ruhe, ebenso eine App, die Ton abspielt oder in ihrem Terminal einen Befehl ausführt.</translation>
    </message>
    <message>
        <location line="+14"/>
        <source>What should happen to the apps you are not using?</source>
        <translation>Was soll mit den Apps geschehen, die Sie nicht benutzen?</translation>
    </message>
    <message>
        <location line="+6"/>
        <source>Rule for other apps</source>
        <translation>Regel für andere Apps</translation>
    </message>
    <message>
        <location line="+2"/>
        <source>You can change this, and give single apps rules of their own, in the Apps tab at any time.</source>
        <translation>Sie können das im Reiter Apps jederzeit ändern und einzelnen Apps eigene Regeln geben.</translation>
    </message>
    <message>
        <location line="+9"/>
        <source>Open &amp;Apps Tab…</source>
        <translation>Reiter &amp;Apps öffnen …</translation>
    </message>
    <message>
        <location line="+10"/>
        <source>&amp;Done</source>
        <translation>&amp;Fertig</translation>
    </message>
    <message>
        <location line="+35"/>
        <source>For now it leaves other apps alone: nothing is tidied until you choose below.</source>
        <translation>Vorerst lässt es andere Apps in Ruhe: Aufgeräumt wird erst, wenn Sie unten etwas wählen.</translation>
    </message>
    <message numerus="yes">
        <location line="+4"/>
        <source>Other apps are not touched: the Log shows which would be hidden after %n min unused.</source>
        <translation>
            <numerusform>Andere Apps bleiben unverändert: Das Protokoll zeigt, welche nach %n Min. ungenutzt ausgeblendet würden.</numerusform>
            <numerusform>Andere Apps bleiben unverändert: Das Protokoll zeigt, welche nach %n Min. ungenutzt ausgeblendet würden.</numerusform>
        </translation>
    </message>
    <message numerus="yes">
        <location line="+5"/>
        <source>Other apps are hidden after %n min unused.</source>
        <translation>
            <numerusform>Andere Apps werden nach %n Min. ungenutzt ausgeblendet.</numerusform>
            <numerusform>Andere Apps werden nach %n Min. ungenutzt ausgeblendet.</numerusform>
        </translation>
    </message>
    <message numerus="yes">
        <location line="+3"/>
        <source>Other apps are asked to quit after %n min unused, as their close button would; an app with unsaved work can still ask you about it.</source>
        <translation>
            <numerusform>Andere Apps werden nach %n Min. ungenutzt gebeten, sich zu beenden, wie es ihr Schließen-Knopf täte; eine App mit ungesicherter Arbeit kann Sie noch danach fragen.</numerusform>
            <numerusform>Andere Apps werden nach %n Min. ungenutzt gebeten, sich zu beenden, wie es ihr Schließen-Knopf täte; eine App mit ungesicherter Arbeit kann Sie noch danach fragen.</numerusform>
        </translation>
    </message>
    <message numerus="yes">
        <location line="+14"/>
        <source>%n apps set to Never, such as file managers and terminals, are kept out of it.</source>
        <translation>
            <numerusform>%n App mit Nie, etwa ein Dateimanager oder ein Terminal, ist davon ausgenommen.</numerusform>
            <numerusform>%n Apps mit Nie, etwa Dateimanager und Terminals, sind davon ausgenommen.</numerusform>
        </translation>
    </message>
</context>
</TS>
