import QtQuick 2.15
QtObject {
    enum ChannelType { TypeCamera, TypeMicro }
    enum ChannelTranslation { TranslationLive, TranslationArchive }
}
