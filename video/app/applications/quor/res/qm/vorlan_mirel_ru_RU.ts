<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="ru_RU">
<context>
    <name>ApplicationController</name>
    <message>
        <source>Critical!</source>
        <translation>Критическая ошибка!</translation>
    </message>
    <message>
        <source>Can't init a platform. Check your configuration.</source>
        <translation>Невозможно инициализировать платформу! Проверьте вашу конфигурацию.</translation>
    </message>
    <message>
        <source></source>
        <translation></translation>
    </message>
</context>
<context>
    <name>Channel</name>
    <message>
        <source>Could not open channel on server.</source>
        <translation>Не удалось открыть канал на сервере Vorlan.</translation>
    </message>
    <message>
        <source>Could not open channel on server: %1</source>
        <translation>Не удалось открыть канал на сервере Vorlan: %1</translation>
    </message>
    <message>
        <source>Socket disconnected.</source>
        <translation>Соединение разорвано.</translation>
    </message>
</context>
<context>
    <name>ChannelViewController</name>
    <message>
        <source></source>
        <translation></translation>
    </message>
</context>
<context>
    <name>ConfigViewController</name>
    <message>
        <source></source>
        <translation></translation>
    </message>
</context>
<context>
    <name>ConnectionController</name>
    <message>
        <source>Session is not open, server reply:</source>
        <translation>Не удалось открыть сессию, ответ сервера:</translation>
    </message>
    <message>
        <source>the remote server refused the connection (the server is not accepting requests)</source>
        <translation>удалённый сервер отказал в соединении (сервер не принимает запросы)</translation>
    </message>
    <message>
        <source>the remote server closed the connection prematurely, before the entire reply was received and processed</source>
        <translation>удалённый сервер преждевременно закрыл соединение, до того как весь ответ был получен и обработан</translation>
    </message>
    <message>
        <source>the remote host name was not found (invalid hostname)</source>
        <translation>имя удалённого узла не найдено (неверное имя узла)</translation>
    </message>
    <message>
        <source>the connection to the remote server timed out</source>
        <translation>истекло время ожидания соединения с удалённым сервером</translation>
    </message>
    <message>
        <source>the operation was canceled before it was finished</source>
        <translation>операция была отменена до её завершения</translation>
    </message>
    <message>
        <source>the SSL/TLS handshake failed and the encrypted channel could not be established</source>
        <translation>согласование SSL/TLS не удалось, и зашифрованный канал не может быть установлен</translation>
    </message>
    <message>
        <source>the connection was broken due to disconnection from the network, however the system has initiated roaming to another access point</source>
        <translation>соединение разорвано из-за отключения от сети, однако система начала переход к другой точке доступа</translation>
    </message>
    <message>
        <source>the connection was broken due to disconnection from the network or failure to start the network</source>
        <translation>соединение разорвано из-за отключения от сети или сбоя запуска сети</translation>
    </message>
    <message>
        <source>the background request is not currently allowed due to platform policy</source>
        <translation>фоновый запрос сейчас запрещён политикой платформы</translation>
    </message>
    <message>
        <source>while following redirects, the maximum limit was reached</source>
        <translation>при следовании перенаправлениям достигнуто их максимальное число</translation>
    </message>
    <message>
        <source>while following redirects, the network access API detected a redirect from a encrypted protocol (https) to an unencrypted one (http)</source>
        <translation>при следовании перенаправлениям обнаружено перенаправление с зашифрованного протокола (https) на незашифрованный (http)</translation>
    </message>
    <message>
        <source>an unknown network-related error was detected</source>
        <translation>обнаружена неизвестная сетевая ошибка</translation>
    </message>
    <message>
        <source>the connection to the proxy server was refused (the proxy server is not accepting requests)</source>
        <translation>прокси-сервер отказал в соединении (прокси-сервер не принимает запросы)</translation>
    </message>
    <message>
        <source>the proxy server closed the connection prematurely, before the entire reply was received and processed</source>
        <translation>прокси-сервер преждевременно закрыл соединение, до того как весь ответ был получен и обработан</translation>
    </message>
    <message>
        <source>the proxy host name was not found (invalid proxy hostname)</source>
        <translation>имя прокси-сервера не найдено (неверное имя прокси-сервера)</translation>
    </message>
    <message>
        <source>the connection to the proxy timed out or the proxy did not reply in time to the request sent</source>
        <translation>истекло время ожидания соединения с прокси-сервером, или прокси-сервер не ответил вовремя на запрос</translation>
    </message>
    <message>
        <source>the proxy requires authentication in order to honour the request but did not accept any credentials offered (if any)</source>
        <translation>прокси-сервер требует аутентификации для выполнения запроса, но не принял предложенные учётные данные (если они были)</translation>
    </message>
    <message>
        <source>an unknown proxy-related error was detected</source>
        <translation>обнаружена неизвестная ошибка прокси-сервера</translation>
    </message>
    <message>
        <source>the access to the remote content was denied</source>
        <translation>доступ к удалённому содержимому запрещён</translation>
    </message>
    <message>
        <source>the operation requested on the remote content is not permitted</source>
        <translation>запрошенная операция над удалённым содержимым не разрешена</translation>
    </message>
    <message>
        <source>the remote content was not found at the server</source>
        <translation>удалённое содержимое не найдено на сервере</translation>
    </message>
    <message>
        <source>the remote server requires authentication to serve the content but the credentials provided were not accepted (if any)</source>
        <translation>удалённый сервер требует аутентификации для выдачи содержимого, но предоставленные учётные данные не приняты (если они были)</translation>
    </message>
    <message>
        <source>the request needed to be sent again</source>
        <translation>запрос необходимо отправить повторно</translation>
    </message>
    <message>
        <source>the request could not be completed due to a conflict with the current state of the resource</source>
        <translation>запрос не может быть выполнен из-за конфликта с текущим состоянием ресурса</translation>
    </message>
    <message>
        <source>the requested resource is no longer available at the server.</source>
        <translation>запрошенный ресурс больше не доступен на сервере.</translation>
    </message>
    <message>
        <source>an unknown error related to the remote content was detected</source>
        <translation>обнаружена неизвестная ошибка, связанная с удалённым содержимым</translation>
    </message>
    <message>
        <source>the Network Access API cannot honor the request because the protocol is not known</source>
        <translation>сетевой интерфейс не может выполнить запрос, так как протокол неизвестен</translation>
    </message>
    <message>
        <source>the requested operation is invalid for this protocol</source>
        <translation>запрошенная операция недопустима для этого протокола</translation>
    </message>
    <message>
        <source>a breakdown in protocol was detected (parsing error, invalid or unexpected responses, etc.)</source>
        <translation>обнаружено нарушение протокола (ошибка разбора, неверные или неожиданные ответы и т. п.)</translation>
    </message>
    <message>
        <source>the server encountered an unexpected condition which prevented it from fulfilling the request</source>
        <translation>на сервере возникла непредвиденная ситуация, помешавшая выполнить запрос</translation>
    </message>
    <message>
        <source>the server does not support the functionality required to fulfill the request</source>
        <translation>сервер не поддерживает возможности, необходимые для выполнения запроса</translation>
    </message>
    <message>
        <source>the server is unable to handle the request at this time</source>
        <translation>сервер сейчас не может обработать запрос</translation>
    </message>
    <message>
        <source>an unknown error related to the server response was detected</source>
        <translation>обнаружена неизвестная ошибка, связанная с ответом сервера</translation>
    </message>
</context>
<context>
    <name>ConnectionViewController</name>
    <message>
        <source></source>
        <translation></translation>
    </message>
</context>
<context>
    <name>DeviceTypeViewController</name>
    <message>
        <source></source>
        <translation></translation>
    </message>
</context>
<context>
    <name>DeviceViewController</name>
    <message>
        <source>Devices</source>
        <translation>Устройства</translation>
    </message>
</context>
<context>
    <name>FavoritesViewController</name>
    <message>
        <source></source>
        <translation></translation>
    </message>
</context>
<context>
    <name>FrameProvider</name>
    <message>
        <source>Snapshot path</source>
        <translation>Путь сохранения кадров</translation>
    </message>
    <message>
        <source>The snapshot folder &quot;%1&quot; is not an absolute path.</source>
        <translation>Папка снимков «%1» задана не абсолютным путём.</translation>
    </message>
    <message>
        <source>The snapshot folder &quot;%1&quot; does not exist.</source>
        <translation>Папки снимков «%1» не существует.</translation>
    </message>
    <message>
        <source>The pictures folder &quot;%1&quot; does not exist either.</source>
        <translation>Папки изображений «%1» тоже не существует.</translation>
    </message>
</context>
<context>
    <name>GenericVideoApplication</name>
    <message>
        <source></source>
        <translation></translation>
    </message>
</context>
<context>
    <name>JournalViewController</name>
    <message>
        <source></source>
        <translation></translation>
    </message>
</context>
<context>
    <name>LoginDialog</name>
    <message>
        <source>Exit</source>
        <translation>Выход</translation>
    </message>
</context>
<context>
    <name>MainWindow</name>
    <message>
        <source></source>
        <translation></translation>
    </message>
</context>
<context>
    <name>PlaybackController</name>
    <message>
        <source>Player start date</source>
        <translation>Дата начала воспроизведения</translation>
    </message>
    <message>
        <source>The server did not answer.</source>
        <translation>Сервер не ответил.</translation>
    </message>
    <message>
        <source>The server is not connected.</source>
        <translation>Нет соединения с сервером.</translation>
    </message>
    <message>
        <source>The server named no replay pool.</source>
        <translation>Сервер не назвал пул воспроизведения.</translation>
    </message>
</context>
<context>
    <name>PlaybackViewController</name>
    <message>
        <source>Devices</source>
        <translation>Устройства</translation>
    </message>
    <message>
        <source>%1: the server lists no computers.</source>
        <translation>%1: у сервера нет компьютеров.</translation>
    </message>
    <message>
        <source>%1: the archive records could not be read</source>
        <translation>%1: не удалось прочитать записи архива</translation>
    </message>
    <message>
        <source> (computer %1: %2)</source>
        <translation> (компьютер %1: %2)</translation>
    </message>
    <message>
        <source>%1: %2</source>
        <translation>%1: %2</translation>
    </message>
    <message>
        <source>no replay pool (%1)</source>
        <translation>нет пула воспроизведения (%1)</translation>
    </message>
    <message>
        <source>Player start date</source>
        <translation>Дата начала воспроизведения</translation>
    </message>
</context>
<context>
    <name>QuorLoginDialog</name>
    <message>
        <source></source>
        <translation></translation>
    </message>
</context>
<context>
    <name>QuorVideoApplication</name>
    <message>
        <source>Exit</source>
        <translation>Выход</translation>
    </message>
    <message>
        <source>Over all</source>
        <translation>Поверх всех окон</translation>
    </message>
    <message>
        <source>Warning!</source>
        <translation>Внимание!</translation>
    </message>
</context>
<context>
    <name>SessionViewController</name>
    <message>
        <source></source>
        <translation></translation>
    </message>
</context>
<context>
    <name>TestVideoDialog</name>
    <message>
        <source></source>
        <translation></translation>
    </message>
</context>
<context>
    <name>TimeLineQuickItem</name>
    <message>
        <source></source>
        <translation></translation>
    </message>
</context>
<context>
    <name>VorlanQuickView</name>
    <message>
        <source></source>
        <translation></translation>
    </message>
</context>
<context>
    <name>WelcomeDialog</name>
    <message>
        <source>Server title</source>
        <translation>Название сервера</translation>
    </message>
    <message>
        <source>Server address</source>
        <translation>Адрес сервера</translation>
    </message>
    <message>
        <source>Server port</source>
        <translation>Порт сервера</translation>
    </message>
</context>
<context>
    <name>TrayWarnings</name>
    <message numerus="yes">
        <source>%n warnings</source>
        <translation>
            <numerusform>%n предупреждение</numerusform>
            <numerusform>%n предупреждения</numerusform>
            <numerusform>%n предупреждений</numerusform>
        </translation>
    </message>
    <message>
        <source>Newest: %1</source>
        <translation>Последнее: %1</translation>
    </message>
</context>
</TS>
