<?xml version='1.0' encoding='utf-8'?>
<TS version="2.1" language="ru_RU">
<context>
    <name>ArchivePage</name>
    <message>
        <source>The archive player could not start.</source>
        <translation>Архивный плеер не запустился.</translation>
    </message>
    <message>
        <source>The servers did not answer the archive player in time.</source>
        <translation>Серверы не ответили архивному плееру вовремя.</translation>
    </message>
</context>
<context>
    <name>ArchiveSourcePanel</name>
    <message>
        <source>Other sources</source>
        <translation>Прочие источники</translation>
    </message>
    <message>
        <source>Sources</source>
        <translation>Источники</translation>
    </message>
    <message>
        <source>Starting the archive player…</source>
        <translation>Запуск архивного плеера…</translation>
    </message>
    <message>
        <source>No archived sources. Open a server first.</source>
        <translation>Нет источников архива. Сначала откройте сервер.</translation>
    </message>
    <message>
        <source>The archive player could not start.</source>
        <translation>Архивный плеер не запустился.</translation>
    </message>
</context>
<context>
    <name>ArchiveTiles</name>
    <message>
        <source>At most four archive tiles: hide one first.</source>
        <translation>Не больше четырёх окон архива: сначала скройте одно.</translation>
    </message>
    <message>
        <source>No picture to save: select an archive tile that shows video.</source>
        <translation>Нечего сохранить: выберите окно архива с видео.</translation>
    </message>
    <message>
        <source>Tick cameras in the source list to watch their archive.</source>
        <translation>Отметьте камеры в списке источников, чтобы смотреть их архив.</translation>
    </message>
    <message>
        <source>"%2" can't be put on an archive tile: its id is longer than %1 characters.</source>
        <translation>«%2» нельзя поставить в окно архива: его идентификатор длиннее %1 символов.</translation>
    </message>
    <message>
        <source>"%1" can't be put on an archive tile: its id is not valid Unicode text.</source>
        <translation>«%1» нельзя поставить в окно архива: его идентификатор не является допустимым текстом Юникода.</translation>
    </message>
</context>
<context>
    <name>DevicePanel</name>
    <message>
        <source>★ Favourites</source>
        <translation>★ Избранное</translation>
    </message>
    <message>
        <source>Other devices</source>
        <translation>Прочие устройства</translation>
    </message>
    <message>
        <source>"%2" can't be a favourite: its id is longer than %1 characters.</source>
        <translation>«%2» нельзя добавить в избранное: его идентификатор длиннее %1 символов.</translation>
    </message>
    <message>
        <source>Server %1</source>
        <translation>Сервер %1</translation>
    </message>
    <message>
        <source>Find a device (Ctrl+F)</source>
        <translation>Найти устройство (Ctrl+F)</translation>
    </message>
    <message>
        <source>Cameras</source>
        <translation>Камеры</translation>
    </message>
    <message>
        <source>Microphones</source>
        <translation>Микрофоны</translation>
    </message>
    <message>
        <source>Remove from favourites</source>
        <translation>Убрать из избранного</translation>
    </message>
    <message>
        <source>Add to favourites</source>
        <translation>Добавить в избранное</translation>
    </message>
    <message>
        <source>No device matches the filter.</source>
        <translation>Нет устройств по этому фильтру.</translation>
    </message>
    <message>
        <source>No devices. Open a server on the Servers tab.</source>
        <translation>Нет устройств. Откройте сервер на вкладке «Серверы».</translation>
    </message>
    <message>
        <source>The server "%1" failed: %2</source>
        <translation>Сбой сервера «%1»: %2</translation>
    </message>
    <message>
        <source>User commands</source>
        <translation>Команды пользователя</translation>
    </message>
    <message>
        <source>Done</source>
        <translation>Выполнено</translation>
    </message>
    <message>
        <source>Run the command</source>
        <translation>Выполнить команду</translation>
    </message>
    <message>
        <source>The command "%1" could not be sent: its server is not open.</source>
        <translation>Команду «%1» не отправить: её сервер не открыт.</translation>
    </message>
    <message>
        <source>"%1" can't be a favourite: its id is not valid Unicode text.</source>
        <translation>«%1» нельзя добавить в избранное: его идентификатор не является допустимым текстом Юникода.</translation>
    </message>
    <message>
        <source>The command "%1" of the server "%2" failed: %3</source>
        <translation>Команда «%1» сервера «%2» не выполнена: %3</translation>
    </message>
    <message>
        <source>Failed: %1</source>
        <translation>Ошибка: %1</translation>
    </message>
    <message>
        <source>its server is not open</source>
        <translation>её сервер не открыт</translation>
    </message>
</context>
<context>
    <name>FailureBar</name>
    <message>
        <source>Try again</source>
        <translation>Повторить</translation>
    </message>
</context>
<context>
    <name>JournalComputers</name>
    <message>
        <source>Not available: %1</source>
        <translation>Недоступен: %1</translation>
    </message>
    <message>
        <source>No computer</source>
        <translation>Нет компьютера</translation>
    </message>
</context>
<context>
    <name>JournalEvents</name>
    <message>
        <source>The server gave no reason.</source>
        <translation>Сервер не сообщил причину.</translation>
    </message>
</context>
<context>
    <name>JournalFilterBar</name>
    <message>
        <source>The start date "%1" is not a date (yyyy-MM-dd hh:mm).</source>
        <translation>Начало «%1» — не дата (гггг-ММ-дд чч:мм).</translation>
    </message>
    <message>
        <source>The end date "%1" is not a date (yyyy-MM-dd hh:mm).</source>
        <translation>Конец «%1» — не дата (гггг-ММ-дд чч:мм).</translation>
    </message>
    <message>
        <source>From</source>
        <translation>С</translation>
    </message>
    <message>
        <source>To</source>
        <translation>По</translation>
    </message>
    <message>
        <source>now</source>
        <translation>сейчас</translation>
    </message>
    <message>
        <source>Search text (Ctrl+F)</source>
        <translation>Текст для поиска (Ctrl+F)</translation>
    </message>
    <message>
        <source>Search</source>
        <translation>Найти</translation>
    </message>
    <message>
        <source>Last month</source>
        <translation>Последний месяц</translation>
    </message>
    <message>
        <source>Categories:</source>
        <translation>Категории:</translation>
    </message>
</context>
<context>
    <name>JournalPage</name>
    <message>
        <source>Loading…</source>
        <translation>Загрузка…</translation>
    </message>
    <message>
        <source>No events.</source>
        <translation>Нет событий.</translation>
    </message>
    <message>
        <source>No computer: open a server first.</source>
        <translation>Нет компьютера: сначала откройте сервер.</translation>
    </message>
    <message>
        <source>This computer is not listed now: its server is not open or no longer has it. Its journal is read again when it is back.</source>
        <translation>Этого компьютера сейчас нет в списке: его сервер не открыт или больше его не знает. Журнал будет прочитан снова, когда компьютер вернётся.</translation>
    </message>
    <message>
        <source>%1 events, no more.</source>
        <translation>Событий: %1, больше нет.</translation>
    </message>
    <message>
        <source>The journal could not be read: %1</source>
        <translation>Журнал не прочитан: %1</translation>
    </message>
    <message>
        <source>The server %1 is not open: %2.</source>
        <translation>Сервер %1 не открыт: %2.</translation>
    </message>
    <message>
        <source>it failed</source>
        <translation>ошибка</translation>
    </message>
    <message>
        <source>The server %1 is not open (trying again): %2.</source>
        <translation>Сервер %1 не открыт (новая попытка): %2.</translation>
    </message>
    <message>
        <source>The server %1 is opening.</source>
        <translation>Сервер %1 открывается.</translation>
    </message>
    <message>
        <source>The server %1 is closed.</source>
        <translation>Сервер %1 закрыт.</translation>
    </message>
    <message>
        <source>Its journal is read again when it is back.</source>
        <translation>Журнал будет прочитан заново, когда сервер вернётся.</translation>
    </message>
</context>
<context>
    <name>LiveGrid</name>
    <message>
        <source>No picture to save: select a tile that shows video.</source>
        <translation>Нечего сохранить: выберите окно с видео.</translation>
    </message>
    <message>
        <source>The microphone "%1" could not be switched on.</source>
        <translation>Микрофон «%1» не включился.</translation>
    </message>
    <message>
        <source>Sound of "%1" failed: %2</source>
        <translation>Звук «%1» прервался: %2</translation>
    </message>
    <message>
        <source>"%2" can't be put on a tile: its id is longer than %1 characters.</source>
        <translation>«%2» нельзя поставить в окно: его идентификатор длиннее %1 символов.</translation>
    </message>
    <message>
        <source>"%1" can't be put on a tile: its id is not valid Unicode text.</source>
        <translation>«%1» нельзя поставить в окно: его идентификатор не является допустимым текстом Юникода.</translation>
    </message>
</context>
<context>
    <name>LoginQuor</name>
    <message>
        <source>Sign in</source>
        <translation>Войти</translation>
    </message>
    <message>
        <source>User</source>
        <translation>Пользователь</translation>
    </message>
    <message>
        <source>Password</source>
        <translation>Пароль</translation>
    </message>
    <message>
        <source>Signing in as %1…</source>
        <translation>Вход как %1…</translation>
    </message>
    <message>
        <source>New server title</source>
        <translation>Название нового сервера</translation>
    </message>
    <message>
        <source>Add server…</source>
        <translation>Добавить сервер…</translation>
    </message>
</context>
<context>
    <name>PtzPanel</name>
    <message>
        <source>The command could not be sent: the camera's server is not open.</source>
        <translation>Команду не отправить: сервер камеры не открыт.</translation>
    </message>
    <message>
        <source>Left</source>
        <translation>Влево</translation>
    </message>
    <message>
        <source>Right</source>
        <translation>Вправо</translation>
    </message>
    <message>
        <source>Up</source>
        <translation>Вверх</translation>
    </message>
    <message>
        <source>Down</source>
        <translation>Вниз</translation>
    </message>
    <message>
        <source>Zoom in</source>
        <translation>Приблизить</translation>
    </message>
    <message>
        <source>Zoom out</source>
        <translation>Отдалить</translation>
    </message>
    <message>
        <source>Preset</source>
        <translation>Предустановка</translation>
    </message>
    <message>
        <source>Trace</source>
        <translation>Маршрут</translation>
    </message>
    <message>
        <source>Stop trace</source>
        <translation>Остановить маршрут</translation>
    </message>
    <message>
        <source>Stop</source>
        <translation>Стоп</translation>
    </message>
    <message>
        <source>%1: done</source>
        <translation>%1: выполнено</translation>
    </message>
    <message>
        <source>%1 refused: another operator holds this camera</source>
        <translation>%1: отклонено, камерой управляет другой оператор</translation>
    </message>
    <message>
        <source>Telemetry held</source>
        <translation>Телеметрия захвачена</translation>
    </message>
    <message>
        <source>Hold refused: another operator holds this camera</source>
        <translation>Захват отклонён: камерой управляет другой оператор</translation>
    </message>
    <message>
        <source>Telemetry released</source>
        <translation>Телеметрия освобождена</translation>
    </message>
    <message>
        <source>Presets</source>
        <translation>Предустановки</translation>
    </message>
    <message>
        <source>Traces</source>
        <translation>Маршруты</translation>
    </message>
    <message>
        <source>Release telemetry</source>
        <translation>Освободить телеметрию</translation>
    </message>
    <message>
        <source>Hold telemetry</source>
        <translation>Захватить телеметрию</translation>
    </message>
    <message>
        <source>The request could not be sent: the camera's server is not open.</source>
        <translation>Запрос не отправить: сервер камеры не открыт.</translation>
    </message>
    <message>
        <source>● Held by this client</source>
        <translation>● Захвачена этим клиентом</translation>
    </message>
    <message>
        <source>○ Not held</source>
        <translation>○ Не захвачена</translation>
    </message>
    <message>
        <source>%1 failed: %2</source>
        <translation>%1: ошибка: %2</translation>
    </message>
    <message>
        <source>Hold</source>
        <translation>Захват</translation>
    </message>
    <message>
        <source>Release</source>
        <translation>Освобождение</translation>
    </message>
</context>
<context>
    <name>ReplayBar</name>
    <message>
        <source>Previous fragment</source>
        <translation>Предыдущий фрагмент</translation>
    </message>
    <message>
        <source>Previous frame (Ctrl+Left)</source>
        <translation>Предыдущий кадр (Ctrl+Влево)</translation>
    </message>
    <message>
        <source>Stop (Space)</source>
        <translation>Стоп (Пробел)</translation>
    </message>
    <message>
        <source>Play (Space)</source>
        <translation>Воспроизвести (Пробел)</translation>
    </message>
    <message>
        <source>Next frame (Ctrl+Right)</source>
        <translation>Следующий кадр (Ctrl+Вправо)</translation>
    </message>
    <message>
        <source>Next fragment</source>
        <translation>Следующий фрагмент</translation>
    </message>
    <message>
        <source>Slower</source>
        <translation>Медленнее</translation>
    </message>
    <message>
        <source>Faster</source>
        <translation>Быстрее</translation>
    </message>
    <message>
        <source>Zoom</source>
        <translation>Масштаб</translation>
    </message>
    <message>
        <source>h</source>
        <translation>ч</translation>
    </message>
    <message>
        <source>Show %1 hour(s)</source>
        <translation>Показать %1 ч</translation>
    </message>
    <message>
        <source>Earlier</source>
        <translation>Раньше</translation>
    </message>
    <message>
        <source>Later</source>
        <translation>Позже</translation>
    </message>
</context>
<context>
    <name>ServerDialog</name>
    <message>
        <source>Add server</source>
        <translation>Добавить сервер</translation>
    </message>
    <message>
        <source>Edit server</source>
        <translation>Изменить сервер</translation>
    </message>
    <message>
        <source>Title</source>
        <translation>Название</translation>
    </message>
    <message>
        <source>taken from the address when empty</source>
        <translation>если пусто — по адресу</translation>
    </message>
    <message>
        <source>Address</source>
        <translation>Адрес</translation>
    </message>
    <message>
        <source>Port</source>
        <translation>Порт</translation>
    </message>
    <message>
        <source>User</source>
        <translation>Пользователь</translation>
    </message>
    <message>
        <source>Password</source>
        <translation>Пароль</translation>
    </message>
    <message>
        <source>unchanged</source>
        <translation>без изменений</translation>
    </message>
</context>
<context>
    <name>ServersPage</name>
    <message>
        <source>open</source>
        <translation>открыт</translation>
    </message>
    <message>
        <source>connecting</source>
        <translation>подключение</translation>
    </message>
    <message>
        <source>error</source>
        <translation>ошибка</translation>
    </message>
    <message>
        <source>closed</source>
        <translation>закрыт</translation>
    </message>
    <message>
        <source>unknown</source>
        <translation>неизвестно</translation>
    </message>
    <message>
        <source>Server "%1": %2</source>
        <translation>Сервер «%1»: %2</translation>
    </message>
    <message>
        <source>connection failed</source>
        <translation>подключение не удалось</translation>
    </message>
    <message>
        <source>The server was not added: %1</source>
        <translation>Сервер не добавлен: %1</translation>
    </message>
    <message>
        <source>Remove server</source>
        <translation>Удалить сервер</translation>
    </message>
    <message>
        <source>Remove the server "%1" from the list?</source>
        <translation>Удалить сервер «%1» из списка?</translation>
    </message>
    <message>
        <source>Media servers</source>
        <translation>Медиасерверы</translation>
    </message>
    <message>
        <source>Add server…</source>
        <translation>Добавить сервер…</translation>
    </message>
    <message>
        <source>Open</source>
        <translation>Открыть</translation>
    </message>
    <message>
        <source>Close</source>
        <translation>Закрыть</translation>
    </message>
    <message>
        <source>Edit…</source>
        <translation>Изменить…</translation>
    </message>
    <message>
        <source>Remove…</source>
        <translation>Удалить…</translation>
    </message>
    <message>
        <source>No server yet. Add one to see its cameras.</source>
        <translation>Серверов пока нет. Добавьте сервер, чтобы увидеть его камеры.</translation>
    </message>
</context>
<context>
    <name>SettingsPage</name>
    <message>
        <source>The realm "%1" could not be selected.</source>
        <translation>Не удалось выбрать профиль «%1».</translation>
    </message>
    <message>
        <source>Realm</source>
        <translation>Профиль</translation>
    </message>
    <message>
        <source>Current realm</source>
        <translation>Текущий профиль</translation>
    </message>
    <message>
        <source>Realm settings…</source>
        <translation>Настройки профилей…</translation>
    </message>
    <message>
        <source>New realm</source>
        <translation>Новый профиль</translation>
    </message>
    <message>
        <source>Create</source>
        <translation>Создать</translation>
    </message>
    <message>
        <source>The realm "%1" was not created: the name is empty or taken.</source>
        <translation>Профиль «%1» не создан: имя пустое или занято.</translation>
    </message>
    <message>
        <source>Rename current</source>
        <translation>Переименовать текущий</translation>
    </message>
    <message>
        <source>Rename</source>
        <translation>Переименовать</translation>
    </message>
    <message>
        <source>The realm was not renamed: the name "%1" is empty or taken.</source>
        <translation>Профиль не переименован: имя «%1» пустое или занято.</translation>
    </message>
    <message>
        <source>Snapshots</source>
        <translation>Снимки</translation>
    </message>
    <message>
        <source>Folder</source>
        <translation>Папка</translation>
    </message>
    <message>
        <source>Browse…</source>
        <translation>Обзор…</translation>
    </message>
    <message>
        <source>Snapshot folder</source>
        <translation>Папка снимков</translation>
    </message>
    <message>
        <source>Format</source>
        <translation>Формат</translation>
    </message>
    <message>
        <source>Quality</source>
        <translation>Качество</translation>
    </message>
    <message>
        <source>Warnings</source>
        <translation>Предупреждения</translation>
    </message>
    <message>
        <source>Journal events of these categories raise a notification:</source>
        <translation>События журнала этих категорий вызывают уведомление:</translation>
    </message>
    <message>
        <source>Open a server to choose the warning categories.</source>
        <translation>Откройте сервер, чтобы выбрать категории предупреждений.</translation>
    </message>
    <message>
        <source>Window</source>
        <translation>Окно</translation>
    </message>
    <message>
        <source>Show an icon in the tray (from the next start)</source>
        <translation>Значок в трее (со следующего запуска)</translation>
    </message>
    <message>
        <source>Closing the window hides it in the tray and keeps receiving</source>
        <translation>Закрытие окна прячет его в трей, приём продолжается</translation>
    </message>
    <message>
        <source>Stay on top of other windows</source>
        <translation>Поверх других окон</translation>
    </message>
    <message>
        <source>Full screen when the window is maximised</source>
        <translation>Полный экран при развёртывании окна</translation>
    </message>
    <message>
        <source>The category "%2" can't raise warnings: its id is longer than %1 characters.</source>
        <translation>Категория «%2» не может вызывать предупреждения: её идентификатор длиннее %1 символов.</translation>
    </message>
    <message>
        <source>The category "%1" can't raise warnings: its id is not valid Unicode text.</source>
        <translation>Категория «%1» не может вызывать предупреждения: её идентификатор не является допустимым текстом Юникода.</translation>
    </message>
    <message>
        <source>new name</source>
        <translation>новое имя</translation>
    </message>
</context>
<context>
    <name>StatusBar</name>
    <message>
        <source>No server registered</source>
        <translation>Нет зарегистрированных серверов</translation>
    </message>
</context>
<context>
    <name>TimelineStrip</name>
    <message>
        <source>Loading…</source>
        <translation>Загрузка…</translation>
    </message>
</context>
<context>
    <name>TopBar</name>
    <message>
        <source>%1 camera(s) (Ctrl+%2)</source>
        <translation>Камер: %1 (Ctrl+%2)</translation>
    </message>
    <message>
        <source>Leave full screen (F11)</source>
        <translation>Выйти из полного экрана (F11)</translation>
    </message>
    <message>
        <source>Full screen (F11)</source>
        <translation>Полный экран (F11)</translation>
    </message>
    <message>
        <source>Stay on top of other windows</source>
        <translation>Поверх других окон</translation>
    </message>
    <message>
        <source>Restart the user interface</source>
        <translation>Перезапустить интерфейс</translation>
    </message>
    <message>
        <source>Exit</source>
        <translation>Выход</translation>
    </message>
</context>
<context>
    <name>VideoTile</name>
    <message>
        <source>The stream could not be opened.</source>
        <translation>Поток не открылся.</translation>
    </message>
    <message>
        <source>The stream failed.</source>
        <translation>Поток прервался.</translation>
    </message>
    <message>
        <source>The stream was closed.</source>
        <translation>Поток закрыт.</translation>
    </message>
    <message>
        <source>The server is not reachable.</source>
        <translation>Сервер недоступен.</translation>
    </message>
    <message>
        <source>The server is closed.</source>
        <translation>Сервер закрыт.</translation>
    </message>
    <message>
        <source>The server has not started the stream yet.</source>
        <translation>Сервер ещё не начал передачу потока.</translation>
    </message>
    <message>
        <source>Drop a camera here
or double-click one in the list</source>
        <translation>Перетащите сюда камеру
или дважды щёлкните её в списке</translation>
    </message>
    <message>
        <source>Connecting…</source>
        <translation>Подключение…</translation>
    </message>
    <message>
        <source>Waiting for the server</source>
        <translation>Ожидание сервера</translation>
    </message>
    <message>
        <source>Sound from this computer's microphone</source>
        <translation>Звук с микрофона этого компьютера</translation>
    </message>
    <message>
        <source>Save a snapshot (Ctrl+S)</source>
        <translation>Сохранить снимок (Ctrl+S)</translation>
    </message>
    <message>
        <source>Back to the grid (Esc)</source>
        <translation>Вернуться к сетке (Esc)</translation>
    </message>
    <message>
        <source>Enlarge to the whole grid</source>
        <translation>Развернуть на всю сетку</translation>
    </message>
    <message>
        <source>Remove from the tile</source>
        <translation>Убрать из окна</translation>
    </message>
    <message>
        <source>Snapshot of "%1" saved as %2</source>
        <translation>Снимок «%1» сохранён как %2</translation>
    </message>
    <message>
        <source>Snapshot of "%1" not saved: %2</source>
        <translation>Снимок «%1» не сохранён: %2</translation>
    </message>
    <message>
        <source>Snapshot of "%1" saved as %2. %3</source>
        <translation>Снимок «%1» сохранён как %2. %3</translation>
    </message>
</context>
<context>
    <name>WelcomeDialog</name>
    <message>
        <source>Welcome</source>
        <translation>Добро пожаловать</translation>
    </message>
    <message>
        <source>Add a media server to the realm "%1".</source>
        <translation>Добавьте медиасервер в профиль «%1».</translation>
    </message>
    <message>
        <source>Add a media server; a realm of its title is created for it.</source>
        <translation>Добавьте медиасервер; для него создаётся профиль с его названием.</translation>
    </message>
    <message>
        <source>Server title</source>
        <translation>Название сервера</translation>
    </message>
    <message>
        <source>Address</source>
        <translation>Адрес</translation>
    </message>
    <message>
        <source>Port</source>
        <translation>Порт</translation>
    </message>
    <message>
        <source>Login</source>
        <translation>Логин</translation>
    </message>
    <message>
        <source>A title and an address are needed.</source>
        <translation>Нужны название и адрес.</translation>
    </message>
    <message>
        <source>Cancel</source>
        <translation>Отмена</translation>
    </message>
    <message>
        <source>Add server</source>
        <translation>Добавить сервер</translation>
    </message>
</context>
<context>
    <name>main</name>
    <message>
        <source>Live</source>
        <translation>Онлайн</translation>
    </message>
    <message>
        <source>Archive</source>
        <translation>Архив</translation>
    </message>
    <message>
        <source>Journal</source>
        <translation>Журнал</translation>
    </message>
    <message>
        <source>Servers</source>
        <translation>Серверы</translation>
    </message>
    <message>
        <source>Settings</source>
        <translation>Настройки</translation>
    </message>
    <message>
        <source>The application is being reset: %1</source>
        <translation>Приложение перезапускается: %1</translation>
    </message>
</context>
</TS>