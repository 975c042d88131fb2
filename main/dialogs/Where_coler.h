#pragma once

#include "common/presencesettings.h"

#include <QString>
#include <QStringList>
#include <QWidget>

#include <array>
#include <functional>

class MultiRowTabs;
class PreviewBox;
class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QScrollBar;

// The settings window: the user's name, the look and speed of the away
// text, the last destination at start, the shared directory and the screen
// password. Only its save writes the settings file.
class Where_coler : public QWidget {
    Q_OBJECT
public:
    // Shows the one settings window, opening it when it is not open; an
    // open one only comes to the front. Null when the program ended in the
    // opening (no settings file).
    static Where_coler *ShowWindow();
    // The open window, or null.
    static Where_coler *Open();

    // The main window's ApplySharingMode; the program sets it.
    static inline std::function<void(bool)> applySharingMode;
    // The desktop's lock sources, by name (none when unset), and the step
    // that takes a saved presence file at once; the program sets them.
    static inline std::function<QStringList()> lockSources;
    static inline std::function<void(const PresenceSettings &)> presenceSaved;

    // The tabs of Setting_w, in order.
    enum Tab { TabMe, TabFont, TabColour, TabSize, TabSpeed, TabAtEnd, TabSharing, TabScreenPass, TabAuto };

    // The opening sequence; false when the program ended in it.
    bool Load();

    // "保存終了": refuses what the settings file cannot take, asks for a new
    // screen password once more (saving nothing unless both match), else
    // stores every control, saves, moves the status file and closes.
    void Save();

    // What the preview shows.
    double PreviewSize() const { return previewSize_; }
    QFont PreviewFont() const;
    QColor PreviewColour() const;

    // The eight mask characters that stand for a stored password.
    static const QString Placeholder;

    QString NameAtOpen;
    QString SharedDirAtOpen;

    MultiRowTabs *Setting_w;
    PreviewBox *txtColor;
    QPushButton *Command2;
    QPushButton *Command1;

    QLabel *Label8;
    QLineEdit *P_name_txt;

    QComboBox *p_ini_fname;
    QCheckBox *P_ini_italic;
    QCheckBox *P_ini_underline;
    QCheckBox *P_ini_bold;

    std::array<QLabel *, 3> Label1;
    QScrollBar *hsbred;
    QScrollBar *hsbBlue;
    QScrollBar *hsbGreen;
    // Each colour bar's value, 0 to 255, beside it (red, blue, green).
    std::array<QLabel *, 3> Label9;

    QLabel *Label5;
    QLabel *Label6;
    QScrollBar *text_size;
    QLabel *Label3;
    QLineEdit *text_Points;

    QLabel *Label7;
    QLabel *Label4;
    QScrollBar *text_speeds;
    QLabel *Label2;
    QLineEdit *P_text_speed;

    QCheckBox *P_endsave;

    QCheckBox *P_kyoyu_check;
    QLineEdit *P_ikisakitxt;
    QPushButton *Command3;

    QLineEdit *screenpassa;

    // What the desktop's lock, idle time and session end write.
    QCheckBox *P_lock_away;
    QLabel *Label12;  // says when the desktop tells of no lock
    QCheckBox *P_idle_away;
    QLineEdit *P_idle_minutes;
    QLabel *Label10;
    QLabel *Label11;
    QLineEdit *P_away_text;
    QCheckBox *P_logout_home;

protected:
    void closeEvent(QCloseEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    Where_coler();

    void UpdatePreviewFont();
    void UpdatePreviewColour();
    void SetPreviewSize(double points);
    void SizeRule(const QString &text);
    void PasswordRule(const QString &text);
    void SharingClicked();
    void CheckSharedDirectory();
    bool Refuse(const QString &prompt, int tab, QWidget *box);

    double previewSize_ = 0;
    // The box holds the placeholder as the opening put it there.
    bool placeholderIntact_ = false;
};
