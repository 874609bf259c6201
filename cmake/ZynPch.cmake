# Precompiled Qt headers: most of the compile time of this tree is spent
# parsing the same Qt headers again in every source file. The list holds the
# headers nearly every file includes; whole module headers would make the
# precompiled file so large that loading it costs what it saves.
set(ZYN_QT_PCH_HEADERS
    <QObject> <QString> <QByteArray> <QVariant> <QVariantMap> <QList> <QMap> <QHash> <QSet>
    <QSharedPointer> <QPointer> <QMutex> <QThread> <QTimer> <QDateTime> <QDebug> <QUrl> <QUrlQuery>
    <QJsonDocument> <QJsonObject> <QJsonArray> <QJsonValue>
    <QNetworkAccessManager> <QNetworkReply> <QNetworkRequest> <QImage>)

function(zyn_use_qt_pch target)
    if(ZYN_USE_PCH)
        target_precompile_headers(${target} PRIVATE ${ZYN_QT_PCH_HEADERS} ${ARGN})
    endif()
endfunction()
