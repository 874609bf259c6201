<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="ru_RU">
<context>
    <name>QObject</name>
    <message>
        <source>Information</source>
        <translation>Информация</translation>
    </message>
    <message>
        <source>Vorlan Mirel is already running on this computer!</source>
        <translation>Приложение Vorlan Mirel уже запущено на этом компьютере!</translation>
    </message>
</context>
</TS>
