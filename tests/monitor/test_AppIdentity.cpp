// SPDX-License-Identifier: GPL-3.0-or-later
#include "monitor/workspace/model/AppIdentity.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

using namespace lullwick;

// Readable failures.
void PrintTo(const QString& text, std::ostream* out) {
    *out << '"' << text.toStdString() << '"';
}

namespace {

using Clues = AppIdentity::Clues;
using Basis = AppIdentity::Basis;

// The installed apps every case sees: the names are those of real Debian packages where the
// rule they exercise was measured.
const struct {
    // The file name without its .desktop suffix is the desktop ID the cases expect, with its case
    // kept: "ORG.KDE.KONSOLE" resolves to "org.kde.konsole".
    const char* file;
    const char* name;
    // Null leaves the StartupWMClass line out of the written file, so such an app can be matched
    // by its ID only.
    const char* startupWMClass;
} kInstalled[] = {
    {"org.xfce.mousepad.desktop", "Mousepad", nullptr},
    {"org.gnome.Nautilus.desktop", "Files", nullptr},
    {"org.kde.konsole.desktop", "Konsole", nullptr},
    {"firefox-esr.desktop", "Firefox ESR", "Firefox-esr"},
    {"code.desktop", "Visual Studio Code", "Code"},
    {"debian-xterm.desktop", "XTerm", "XTerm"},
    {"foot.desktop", "Foot", nullptr},
    {"org.example.Viewer.desktop", "Viewer", nullptr},
    {"app.lullwick.Lullwick.desktop", "Lullwick", nullptr},
};

// Gives each test its own folder of desktop files and a catalog read from it, so results do not
// depend on what the machine has installed.
class AppIdentityTest : public ::testing::Test {
protected:
    // A fatal assertion in here makes googletest skip the test body, so no test runs with a null
    // catalog.
    void SetUp() override {
        ASSERT_TRUE(dir_.isValid());
        const QString folder = dir_.filePath("applications");
        ASSERT_TRUE(QDir().mkpath(folder));
        for (const auto& app : kInstalled) {
            QFile file(folder + u'/' + QLatin1String(app.file));
            ASSERT_TRUE(file.open(QIODevice::WriteOnly));
            QByteArray text = "[Desktop Entry]\nType=Application\nExec=true\n";
            text += QByteArray("Name=") + app.name + "\n";
            if (app.startupWMClass != nullptr) {
                text += QByteArray("StartupWMClass=") + app.startupWMClass + "\n";
            }
            // The QFile is destroyed at the end of each pass, which flushes and closes it. That
            // has to happen before the catalog below reads the folder.
            file.write(text);
        }
        catalog_ = std::make_unique<DesktopEntryCatalog>(QStringList{folder});
        // Each row must give one entry. Two rows with the same file name would overwrite each
        // other and make the count fall short, as would an entry the catalog rejects.
        ASSERT_EQ(catalog_->entries().size(), static_cast<qsizetype>(std::size(kInstalled)));
    }

    AppIdentity resolve(const Clues& clues) const {
        // The last argument is the ID given to windows of the own process; it matters only for
        // clues with ownProcess set.
        return AppIdentity::resolve(clues, *catalog_, QStringLiteral("app.lullwick.Lullwick"));
    }

    // Declared before the catalog, so the folder is removed only after the catalog is gone.
    QTemporaryDir dir_;
    std::unique_ptr<DesktopEntryCatalog> catalog_;
};

// Sets only the two halves of WM_CLASS. The app ID and bus names stay at their defaults, which is
// what makes the clues read as an X11 window's.
Clues x11(QString wmInstance, QString wmClass) {
    Clues clues;
    clues.wmInstance = std::move(wmInstance);
    clues.wmClass = std::move(wmClass);
    return clues;
}

// Leaves both WM_CLASS halves unset. Bus names keep their order, which decides when several are
// installed and none ends in the app ID.
Clues wayland(QString appId, QStringList busNames = {}) {
    Clues clues;
    clues.appId = std::move(appId);
    clues.busNames = std::move(busNames);
    return clues;
}

// Takes the clues by value and hands the copy to the change by reference, so a case can add clues
// to a base inside one expression.
template <typename F> Clues with(Clues clues, F change) {
    change(clues);
    return clues;
}

struct Case {
    const char* what;
    Clues clues;
    QString appId;
    // Empty optional means that no name was found, which differs from an empty string. A raw
    // Wayland app ID gives none, while a raw window class serves as the name too.
    std::optional<QString> displayName;
    Basis basis;
};

// Most cases set a stronger clue against a weaker one. Together they pin this order: the
// compositor's answer before the GTK ID, then the KDE desktop file, then the sandbox ID, then the
// window class or an installed app ID. On Wayland an installed bus name comes next and the raw app
// ID last. Moving a rule in the resolver should break the case that pairs it with its neighbour.
TEST_F(AppIdentityTest, FirstRuleThatAppliesDecides) {
    const Case cases[] = {
        // X11, in the order the window's own properties are trusted.
        {"GTK application ID beats everything the window says",
         with(x11("mousepad", "Mousepad"),
              [](Clues& c) {
                  // All three IDs are installed, so only the order of the rules can pick Mousepad
                  // here.
                  c.gtkApplicationId = "org.xfce.mousepad";
                  c.kdeDesktopFile = "org.kde.konsole";
                  c.sandboxAppId = "org.example.Viewer";
              }),
         "org.xfce.mousepad", "Mousepad", Basis::gtkApplicationId},
        {"KDE desktop file loses its suffix and beats the sandbox",
         with(x11("konsole", "konsole"),
              [](Clues& c) {
                  // The spaces are deliberate: they must be trimmed before the suffix is cut, or
                  // the text would not end in .desktop. The result is "org.kde.konsole".
                  c.kdeDesktopFile = " org.kde.konsole.desktop ";
                  c.sandboxAppId = "org.example.Viewer";
              }),
         "org.kde.konsole", "Konsole", Basis::kdeDesktopFile},
        {"sandbox ID beats WM_CLASS",
         with(x11("viewer", "Viewer"), [](Clues& c) { c.sandboxAppId = "org.example.Viewer"; }),
         "org.example.Viewer", "Viewer", Basis::sandbox},
        {"StartupWMClass matches the class without regard to case", x11("Navigator", "firefox-ESR"),
         "firefox-esr", "Firefox ESR", Basis::windowClass},
        {"StartupWMClass matches the instance", x11("code", "Electron"), "code",
         "Visual Studio Code", Basis::windowClass},
        {"ID equal to the class", x11("foot", "Foot"), "foot", "Foot", Basis::windowClass},
        {"an unknown class stands as it is, and names the app", x11("xlogo", "XLogo"), "XLogo",
         "XLogo", Basis::rawWindowClass},
        {"an instance without a class names nothing", x11("stray", ""), "", std::nullopt,
         Basis::none},
        {"an X11 window's bus names never beat its WM_CLASS",
         with(x11("mousepad", "Mousepad"), [](Clues& c) { c.busNames = {"org.xfce.mousepad"}; }),
         "Mousepad", "Mousepad", Basis::rawWindowClass},
        {"an uninstalled GTK ID stands, named by the class",
         with(x11("tool", "Tool"), [](Clues& c) { c.gtkApplicationId = "org.example.Tool"; }),
         "org.example.Tool", "Tool", Basis::gtkApplicationId},
        {"the compositor's own app beats the GTK ID",
         with(wayland("soffice"),
              [](Clues& c) {
                  // This ID loses its .desktop suffix as well. The GTK ID below is also installed,
                  // so it loses by rank and not for lack of an entry.
                  c.compositorAppId = "org.xfce.mousepad.desktop";
                  c.gtkApplicationId = "org.example.Viewer";
              }),
         "org.xfce.mousepad", "Mousepad", Basis::compositor},
        {"own process is Lullwick whatever its windows say",
         with(x11("lullwick", "Lullwick"),
              [](Clues& c) {
                  // The flag outranks even an installed GTK ID, and the answer is the identifier
                  // that the fixture's resolve passes in.
                  c.ownProcess = true;
                  c.gtkApplicationId = "org.example.Viewer";
              }),
         "app.lullwick.Lullwick", "Lullwick", Basis::own},

        // Wayland.
        {"app ID that is an installed desktop ID", wayland("org.gnome.Nautilus"),
         "org.gnome.Nautilus", "Files", Basis::installedAppId},
        {"app ID matched to an ID without regard to case", wayland("ORG.KDE.KONSOLE"),
         "org.kde.konsole", "Konsole", Basis::installedAppId},
        {"app ID matched to a StartupWMClass", wayland("Firefox-esr"), "firefox-esr", "Firefox ESR",
         Basis::installedAppId},
        {"mousepad: its bus name is the installed ID",
         wayland("mousepad", {"org.freedesktop.Other", "org.xfce.mousepad"}), "org.xfce.mousepad",
         "Mousepad", Basis::busName},
        {"of several installed bus names, the one ending in the app ID",
         wayland("mousepad", {"org.example.Viewer", "org.xfce.mousepad"}), "org.xfce.mousepad",
         "Mousepad", Basis::busName},
        {"of several installed bus names none like the app ID, the first",
         wayland("editor", {"org.example.Viewer", "org.xfce.mousepad"}), "org.example.Viewer",
         "Viewer", Basis::busName},
        {"an installed app ID beats the bus names", wayland("foot", {"org.xfce.mousepad"}), "foot",
         "Foot", Basis::installedAppId},
        {"bus names that are no desktop ID leave the raw app ID",
         wayland("scratch", {"org.freedesktop.NotInstalled"}), "scratch", std::nullopt,
         Basis::rawAppId},
        {"a window without any ID takes its process's bus name", wayland("", {"org.xfce.mousepad"}),
         "org.xfce.mousepad", "Mousepad", Basis::busName},
        {"GTK ID reported by the desktop beats its app ID",
         with(wayland("mousepad"), [](Clues& c) { c.gtkApplicationId = "org.xfce.mousepad"; }),
         "org.xfce.mousepad", "Mousepad", Basis::gtkApplicationId},
        {"sandbox ID beats the Wayland app ID",
         with(wayland("foot"), [](Clues& c) { c.sandboxAppId = "org.example.Viewer"; }),
         "org.example.Viewer", "Viewer", Basis::sandbox},
        {"an empty sandbox ID is none",
         with(wayland("foot"), [](Clues& c) { c.sandboxAppId = ""; }), "foot", "Foot",
         Basis::installedAppId},
        {"nothing at all", Clues{}, "", std::nullopt, Basis::none},
    };
    for (const Case& c : cases) {
        // Names the case in a failure message. The checks below are not fatal, so one bad case
        // does not hide the rest.
        SCOPED_TRACE(c.what);
        const AppIdentity identity = resolve(c.clues);
        EXPECT_EQ(identity.appId, c.appId);
        EXPECT_EQ(identity.displayName, c.displayName);
        EXPECT_EQ(identity.basis, c.basis);
    }
}

// The measured case: the same app gets the same ID from what each desktop tells about it.
TEST_F(AppIdentityTest, MousepadIsTheSameAppOnEveryDesktop) {
    // WM_CLASS alone would give the raw "Mousepad", since no entry has that class or ID; the GTK
    // ID is what leads to the installed app.
    const Clues x11Window = with(x11("mousepad", "Mousepad"),
                                 [](Clues& c) { c.gtkApplicationId = "org.xfce.mousepad"; });
    // The app ID "mousepad" is no installed ID, so the bus name decides.
    const Clues kwinOrSway = wayland("mousepad", {"org.xfce.mousepad"});
    // The app ID is already the installed one, so the bus name is not needed.
    const Clues gnome = wayland("org.xfce.mousepad", {"org.xfce.mousepad"});
    for (const Clues& clues : {x11Window, kwinOrSway, gnome}) {
        // Only the ID is compared, because the three windows reach it by different rules and so
        // differ in basis.
        EXPECT_EQ(resolve(clues).appId, "org.xfce.mousepad");
    }
}

TEST_F(AppIdentityTest, WithoutOwnIdentifierOwnWindowsAreResolvedLikeOthers) {
    // The flag is set but no own identifier is passed below, so the rule for the own process
    // cannot answer. Resolution goes on to the window class, which equals the installed ID "foot".
    const Clues clues = with(x11("foot", "foot"), [](Clues& c) { c.ownProcess = true; });
    EXPECT_EQ(AppIdentity::resolve(clues, *catalog_, std::nullopt).appId, "foot");
}

// LibreOffice on one desktop: its main window and its dialogs name the app three ways; the
// installed one must outrank the others when they are put together.
TEST_F(AppIdentityTest, StrengthTellsHowSurelyTheIdNamesTheApp) {
    using Strength = AppIdentity::Strength;
    // Strength is not a function of the basis. A GTK ID gives toolkit when no entry matches, as
    // with "org.libreoffice", and installed when one does, as with "org.xfce.mousepad". The
    // compositor's answer keeps its own level even without an entry.
    const struct {
        const char* what;
        Clues clues;
        Strength strength;
    } cases[] = {
        {"a raw app ID", wayland("soffice"), Strength::raw},
        {"a raw window class", x11("xlogo", "XLogo"), Strength::raw},
        {"an uninstalled GTK ID",
         with(wayland("soffice"), [](Clues& c) { c.gtkApplicationId = "org.libreoffice"; }),
         Strength::toolkit},
        {"an uninstalled sandbox ID",
         with(wayland("soffice"), [](Clues& c) { c.sandboxAppId = "org.example.Sandboxed"; }),
         Strength::toolkit},
        {"an installed GTK ID",
         with(wayland("mousepad"), [](Clues& c) { c.gtkApplicationId = "org.xfce.mousepad"; }),
         Strength::installed},
        {"an installed app ID", wayland("foot"), Strength::installed},
        {"an installed window class", x11("Navigator", "firefox-esr"), Strength::installed},
        {"an installed bus name", wayland("mousepad", {"org.xfce.mousepad"}), Strength::installed},
        {"the compositor's answer, installed or not",
         with(wayland("soffice"), [](Clues& c) { c.compositorAppId = "libreoffice-writer"; }),
         Strength::compositor},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(resolve(c.clues).strength, c.strength);
    }
}

// Raw means that the window's own text was taken over without finding an entry, on Wayland or X11
// alike. The last check shows that "mousepad", raw by itself, stops being so once an installed bus
// name backs it.
TEST_F(AppIdentityTest, RawIdentitiesAreMarkedSo) {
    EXPECT_TRUE(resolve(wayland("scratch")).isRaw());
    EXPECT_TRUE(resolve(x11("xlogo", "XLogo")).isRaw());
    EXPECT_FALSE(resolve(wayland("foot")).isRaw());
    EXPECT_FALSE(resolve(wayland("mousepad", {"org.xfce.mousepad"})).isRaw());
}

} // namespace
