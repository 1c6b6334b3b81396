/*
 * Holds the fixed word lists behind the name pools and turns a name into part of an e-mail
 * address. Each accessor wraps one static array in a NamePool whose count comes from the array's
 * type, so a pool never disagrees with its list and stays valid for the whole run. MailPart
 * lowercases a name, spells out German umlauts and ß, keeps hyphens, ASCII letters and digits, and
 * drops the rest.
 */
#include "synth/SynthNames.h"

#include <iterator>

namespace qel::synth {

namespace {

// Besides common names it holds names with ß, letters from outside German, two-letter names,
// particles and double names; each one is passed through QString::fromUtf8 by the pool.
const char* const SurnameList[] = {
    "Müller", "Schmidt", "Schneider", "Fischer", "Weber", "Meyer", "Wagner", "Becker", "Schulz", "Hoffmann",
    "Schäfer", "Koch", "Bauer", "Richter", "Klein", "Wolf", "Schröder", "Neumann", "Schwarz", "Zimmermann",
    "Braun", "Krüger", "Hofmann", "Hartmann", "Lange", "Schmitt", "Werner", "Schmitz", "Krause", "Meier",
    "Lehmann", "Schmid", "Schulze", "Maier", "Köhler", "Herrmann", "König", "Walter", "Mayer", "Huber",
    "Kaiser", "Fuchs", "Peters", "Lang", "Scholz", "Möller", "Weiß", "Jung", "Hahn", "Schubert",
    "Vogel", "Friedrich", "Keller", "Günther", "Frank", "Berger", "Winkler", "Roth", "Beck", "Lorenz",
    "Baumann", "Franke", "Albrecht", "Schuster", "Simon", "Ludwig", "Böhm", "Winter", "Kraus", "Martin",
    "Schumacher", "Krämer", "Vogt", "Stein", "Jäger", "Otto", "Sommer", "Groß", "Seidel", "Heinrich",
    "Brandt", "Haas", "Schreiber", "Graf", "Schulte", "Dietrich", "Ziegler", "Kuhn", "Kühn", "Pohl",
    "Engel", "Horn", "Busch", "Bergmann", "Thomas", "Voigt", "Sauer", "Arnold", "Wolff", "Pfeiffer",
    "Strauß", "Fuß", "Meißner", "Nußbaum", "Größler", "Oßwald", "Rößler", "Weißenborn", "Süßmilch", "Löwe",
    "Öztürk", "Yılmaz", "Kowalski", "Nowak", "Popescu", "Nguyen", "Ek", "Li", "Ott", "Au",
    "Müller-Lüdenscheidt", "Schulze-Bärwald", "von Hohenstein", "Freifrau von Wächtersbach-Überlingen",
    "Graf von Schönburg-Glauchau", "Hinterhuber-Käßbohrer", "Dörfler-Ströbele", "Zur Mühlen"};

const char* const FemaleList[] = {
    "Anna", "Erika", "Ursula", "Monika", "Petra", "Sabine", "Renate", "Helga", "Karin", "Brigitte",
    "Ingrid", "Gisela", "Bärbel", "Käthe", "Hannelore", "Jördis", "Gülşen", "Zoë", "Anneliese", "Susanne",
    "Christine", "Andrea", "Birgit", "Heike", "Jutta", "Elke", "Marlies", "Dörte", "Ilse", "Lena",
    "Marie", "Sophie", "Ümran", "Jana", "Ines", "Grit", "Anja", "Steffi", "Mandy", "Uta",
    "Maria-Theresia", "Anna-Lena", "Liselotte", "Rosemarie", "Waltraud", "Gudrun", "Hildegard", "Ev", "Jo", "Bo"};

const char* const MaleList[] = {
    "Peter", "Klaus", "Wolfgang", "Jürgen", "Dieter", "Hans", "Günter", "Horst", "Uwe", "Werner",
    "Manfred", "Gerhard", "Helmut", "Bernd", "Jörg", "Björn", "Sören", "Thomas", "Michael", "Andreas",
    "Frank", "Ralf", "Lutz", "Detlef", "Hartmut", "Rüdiger", "Günther", "Ömer", "Mehmet", "Paul",
    "Karl-Heinz", "Hans-Jürgen", "Friedrich-Wilhelm", "Lukas", "Jonas", "Felix", "Maximilian", "Ole", "Till", "Ai",
    "Joachim", "Siegfried", "Eberhard", "Reinhard", "Volker", "Holger", "Matthias", "Steffen", "René", "Jean-Luc"};

const char* const StreetList[] = {
    "Gartenstraße", "Hauptstraße", "Schulstraße", "Bahnhofstraße", "Lindenstraße", "Am Lindenhof", "Weißdornweg",
    "Große Bäckergasse", "Kleine Brüdergasse", "Rosenweg", "Birkenallee", "Mühlenweg", "Dorfstraße",
    "Friedrich-Ebert-Straße", "Straße der Einheit", "Fließstraße", "Schloßallee", "Kastanienweg", "Am Anger",
    "Talstraße", "Heinrich-Heine-Straße", "Goethestraße", "Schillerplatz", "Lößnitzgrundstraße", "Rüböler Weg",
    "Königsbrücker Landstraße", "An der Schäferei", "Zum Sportplatz", "Brückenstraße", "Höhenweg"};

const char* const ClubList[] = {
    "Sonnenschein", "Am Wäldchen", "Frohe Zukunft", "Erholung", "Grüne Aue", "Birkenhain", "Rosengrund",
    "Süd-Ost", "Heideblick", "Am Bahndamm", "Märchenwiese", "Flußaue", "Abendrot", "Gartenfreunde",
    "Am Schöpfwerk", "Elbtal", "Naturfreunde", "Glückauf", "Waldfrieden", "Kirschblüte", "Hoffnung",
    "Lößnitzblick", "Feierabend", "Immergrün", "Am Mühlgraben", "Blütenzauber", "Seeblick", "Talaue",
    "Nordstern", "Friedensgrund"};

const char* const AreaList[] = {"Nord", "Süd", "Ost", "West", "Am Teich", "Hauptweg", "Oberer Weg", "Unterer Weg",
                                "Wiesengrund", "Am Vereinsheim"};

const char* const LessorList[] = {
    "Stadtverwaltung, Liegenschaftsamt", "Bundeseisenbahnvermögen", "Evangelische Kirchgemeinde St. Jakobi",
    "Katholische Pfarrei St. Bonifatius", "Landkreis, Amt für Grundstücksverwaltung", "Erbengemeinschaft Größler",
    "Wohnungsgenossenschaft Gartenstadt eG", "Landesforst", "Gemeinde Süßenbach", "Stiftung Bürgerhospital"};

const char* const DistrictList[] = {"Altstadt", "Neustadt", "Löbtau", "Plauen", "Blasewitz", "Striesen", "Mickten",
                                    "Übigau", "Großzschachwitz", "Weißig"};

const char* const LeaveReasonList[] = {"Umzug", "Alter", "Gesundheit", "verstorben", "Kündigung", "Ausschluss"};

const char* const RemarkList[] = {"Schlüssel für das Vereinsheim erhalten.", "Möchte Rechnungen per E-Mail.",
                                  "Hilft beim Sommerfest.", "Wasseruhr schwer zugänglich.",
                                  "Ansprechpartner für die Gartenfachberatung."};

// N is taken from the array, so adding an entry needs no count changed anywhere.
template <size_t N>
NamePool pool(const char* const (&items)[N])
{
    return {items, int(N)};
}

} // namespace

NamePool Surnames() { return pool(SurnameList); }
NamePool FemaleFirstNames() { return pool(FemaleList); }
NamePool MaleFirstNames() { return pool(MaleList); }
NamePool Streets() { return pool(StreetList); }
NamePool ClubNames() { return pool(ClubList); }
NamePool Areas() { return pool(AreaList); }
NamePool Lessors() { return pool(LessorList); }
NamePool Districts() { return pool(DistrictList); }
NamePool LeaveReasons() { return pool(LeaveReasonList); }
NamePool Remarks() { return pool(RemarkList); }

// Lowercases first, so "Ö" becomes "oe" as well: "Müller-Lüdenscheidt" gives
// "mueller-luedenscheidt", and "von Hohenstein" gives "vonhohenstein".
QString MailPart(const QString& name)
{
    QString out;
    for (const QChar c : name.toLower()) {
        switch (c.unicode()) {
        case u'ä': out += QStringLiteral("ae"); break;
        case u'ö': out += QStringLiteral("oe"); break;
        case u'ü': out += QStringLiteral("ue"); break;
        case u'ß': out += QStringLiteral("ss"); break;
        // A hyphen is kept so double names stay readable; spaces and other punctuation are
        // dropped.
        case u'-': out += u'-'; break;
        default:
            // Only ASCII letters and digits get through: "René" gives "ren", "Yılmaz" gives
            // "ylmaz", and a name of none of these gives an empty string.
            if ((c >= u'a' && c <= u'z') || (c >= u'0' && c <= u'9'))
                out += c;
        }
    }
    return out;
}

} // namespace qel::synth
