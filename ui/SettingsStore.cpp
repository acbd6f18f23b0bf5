/*
 * Carries the conversion settings into and out of a QSettings store, under the groups Conversion
 * and Preparation. Reading overwrites the caller's settings field by field and passes the present
 * value as the default, so a missing key mostly keeps what the caller had. The optional levels
 * differ: an absent key there means the level is off. Reader and writer must agree on key names
 * and on the form of each value, so a change to one needs the same change in the other.
 */
#include "ui/SettingsStore.h"

#include <QSettings>

namespace {

// Gives no value both for a missing key and for text that is not a number, so a stored 0 stays
// distinct from a level that is off.
std::optional<double> ReadLevel(QSettings& store, const QString& key) {
    const QVariant value = store.value(key);
    bool number = false;
    const double level = value.toDouble(&number);
    return value.isValid() && number ? std::optional<double>(level) : std::nullopt;
}

// An empty level removes its key instead of skipping the write; otherwise the number from an
// earlier save would be read back and the level would come on again.
void WriteLevel(QSettings& store, const QString& key, const std::optional<double>& level) {
    if (level)
        store.setValue(key, *level);
    else
        store.remove(key);
}

} // namespace

void ReadStoredSettings(QSettings& store, TConversionSettings& settings) {
    // Groups prefix the keys and nest, so this one must be ended before the next begins; otherwise
    // the second group would be looked up under Conversion/Preparation.
    store.beginGroup(QStringLiteral("Conversion"));
    // Kept as the window's list index (0 PCM, 1 ADPCM), the resolution's text
    // and the mode button's index (0 Fast, 1 Normal, 2 Best), as ever; a value
    // out of range leaves the setting as it was.
    const int format = store.value(QStringLiteral("Format"), static_cast<int>(settings.Format)).toInt();
    if (format == 0 || format == 1) settings.Format = format == 0 ? TOutputFormat::Pcm : TOutputFormat::Adpcm;
    const QString resolution = store.value(QStringLiteral("Resolution")).toString();
    // PCM keeps "9" only when it came from ADPCM; both are possible values.
    if (resolution == QLatin1String("8") || resolution == QLatin1String("9"))
        settings.Resolution = ResolutionOfBits(resolution.toInt());
    const int mode = store.value(QStringLiteral("Mode"), static_cast<int>(settings.Mode)).toInt();
    if (mode >= 0 && mode <= 2) settings.Mode = static_cast<TCodingMode>(mode);
    settings.DestinationFolder =
        store.value(QStringLiteral("Destination"), QString::fromStdString(settings.DestinationFolder))
            .toString()
            .toStdString();
    settings.FollowSourceFolder =
        store.value(QStringLiteral("FollowSourceFolder"), settings.FollowSourceFolder).toBool();
    settings.ListingEnabled = store.value(QStringLiteral("Listing"), settings.ListingEnabled).toBool();
    settings.PreviewEnabled = store.value(QStringLiteral("Preview"), settings.PreviewEnabled).toBool();
    settings.CArrayEnabled = store.value(QStringLiteral("CArray"), settings.CArrayEnabled).toBool();
    const QString syntax =
        store.value(QStringLiteral("ListingSyntax"), QLatin1String(ListingSyntaxName(settings.ListingSyntax)))
            .toString();
    // A name that ListingSyntaxFromName does not know keeps the syntax already set.
    settings.ListingSyntax = ListingSyntaxFromName(syntax.toStdString()).value_or(settings.ListingSyntax);
    store.endGroup();

    store.beginGroup(QStringLiteral("Preparation"));
    TPrepareOptions& prepare = settings.Preparation;
    prepare.Enabled = store.value(QStringLiteral("Enabled"), prepare.Enabled).toBool();
    prepare.RateHz = store.value(QStringLiteral("RateHz"), prepare.RateHz).toUInt();
    // 0 passes unchecked and is also what an out-of-range rate becomes; text that is no number
    // arrives as 0 from toUInt.
    if (prepare.RateHz != 0 && (prepare.RateHz < kMinPrepareRateHz || prepare.RateHz > kMaxPrepareRateHz))
        prepare.RateHz = 0;
    prepare.Mono = store.value(QStringLiteral("Mono"), prepare.Mono).toBool();
    prepare.NormalizeDbfs = ReadLevel(store, QStringLiteral("NormalizeDbfs"));
    prepare.GainDb = ReadLevel(store, QStringLiteral("GainDb"));
    // With -1 and 3 stored, NormalizeDbfs stays -1 and GainDb ends empty.
    if (prepare.NormalizeDbfs) prepare.GainDb.reset(); // the two exclude each other
    prepare.RemoveDc = store.value(QStringLiteral("RemoveDc"), prepare.RemoveDc).toBool();
    prepare.TrimDbfs = ReadLevel(store, QStringLiteral("TrimDbfs"));
    prepare.Dither = store.value(QStringLiteral("Dither"), prepare.Dither).toBool();
    store.endGroup();
}

void WriteStoredSettings(QSettings& store, const TConversionSettings& settings) {
    store.beginGroup(QStringLiteral("Conversion"));
    // The number is the enumerator's own value, and the reader takes 0 for Pcm and 1 for Adpcm, so
    // renumbering TOutputFormat would break the match.
    store.setValue(QStringLiteral("Format"), static_cast<int>(settings.Format));
    store.setValue(QStringLiteral("Resolution"), QString::number(BitsOf(settings.Resolution)));
    store.setValue(QStringLiteral("Mode"), static_cast<int>(settings.Mode));
    store.setValue(QStringLiteral("Destination"), QString::fromStdString(settings.DestinationFolder));
    store.setValue(QStringLiteral("FollowSourceFolder"), settings.FollowSourceFolder);
    store.setValue(QStringLiteral("Listing"), settings.ListingEnabled);
    store.setValue(QStringLiteral("Preview"), settings.PreviewEnabled);
    store.setValue(QStringLiteral("CArray"), settings.CArrayEnabled);
    // Stored by name, so renumbering the enumerators does not touch what was kept.
    store.setValue(QStringLiteral("ListingSyntax"), QLatin1String(ListingSyntaxName(settings.ListingSyntax)));
    store.endGroup();

    store.beginGroup(QStringLiteral("Preparation"));
    const TPrepareOptions& prepare = settings.Preparation;
    store.setValue(QStringLiteral("Enabled"), prepare.Enabled);
    store.setValue(QStringLiteral("RateHz"), prepare.RateHz);
    store.setValue(QStringLiteral("Mono"), prepare.Mono);
    WriteLevel(store, QStringLiteral("NormalizeDbfs"), prepare.NormalizeDbfs);
    WriteLevel(store, QStringLiteral("GainDb"), prepare.GainDb);
    store.setValue(QStringLiteral("RemoveDc"), prepare.RemoveDc);
    WriteLevel(store, QStringLiteral("TrimDbfs"), prepare.TrimDbfs);
    store.setValue(QStringLiteral("Dither"), prepare.Dither);
    store.endGroup();
}
